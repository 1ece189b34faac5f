#include "batch/batch_builder.h"

#include "platform/folders.h"

std::string DestinationFor(const std::string& desDir, const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    return desDir + (dot == std::string::npos ? std::string() : name.substr(0, dot + 1)) + "mp3";
}

size_t BuildBatch(CConvProg& prog, const std::vector<ListedFile>& files, const EncoderSettings& settings)
{
    if (!IsFolder(settings.DesDir))
        CreateFolderTree(settings.DesDir);
    size_t added = 0;
    for (const ListedFile& file : files) {
        if (file.entry.unreadable)
            continue;
        const OutputFormat out = DeriveOutputFormat(settings, file.entry.channels, file.entry.sampleRate, file.entry.totalSamples);
        CConversionTask task;
        task.m_source = file.folder + file.name;
        task.m_destination = DestinationFor(settings.DesDir, file.name);
        task.m_sourceRate = file.entry.sampleRate;
        task.m_sourceChannels = file.entry.channels;
        task.m_channels = out.channels;
        task.m_rate = out.rate;
        task.m_totalSamples = out.totalSamples;
        prog.m_overallTotal.fetch_add(task.m_totalSamples);
        prog.m_tasks.push_back(task);
        ++added;
    }
    return added;
}
