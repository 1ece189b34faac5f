#pragma once
// A temporary folder whose "out/" is the output folder, and probed list entries for
// fixtures made in it.
#include "batch/batch_builder.h"
#include "fixtures.h"
#include "library/info_cells.h"
#include "settings/encoder_settings.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <string>

struct ListedFilesTest : ::testing::Test {
    TempDir dir;
    EncoderSettings settings;

    void SetUp() override { settings.DesDir = dir / "out/"; }

    ListedFile Listed(const std::string& name, double seconds = 2.0)
    {
        AacFixture fixture;
        fixture.seconds = seconds;
        MakeAacMp4(dir / name, fixture);
        ListedFile file{dir.path() + "/", name, {}};
        FillInfoCells(dir / name, file.entry);
        return file;
    }
};
