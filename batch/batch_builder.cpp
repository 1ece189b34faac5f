#include "batch/batch_builder.h"

#include "platform/folders.h"
#include "platform/known_folders.h"

std::string OutputFolderOf(const std::string& desDir)
{
    // A folder typed without its final "/" still means that folder, and an empty one
    // means the default folder, never the current directory of the process. The default
    // is looked up only when it is needed: that reads the user's folder settings.
    return desDir.empty() ? DefaultOutputFolder() : OutputFolderValue(desDir, desDir);
}

namespace {

// The parts of a subfolder that name a folder below it, each with a final "/".
std::string PartsBelow(const std::string& subfolder)
{
    std::string below;
    size_t start = 0;
    while (start < subfolder.size()) {
        size_t end = subfolder.find('/', start);
        if (end == std::string::npos)
            end = subfolder.size();
        const std::string part = subfolder.substr(start, end - start);
        if (!part.empty() && part != "." && part != "..")
            below += part + '/';
        start = end + 1;
    }
    return below;
}

} // namespace

std::string DestinationFor(const std::string& desDir, const std::string& name, const std::string& subfolder)
{
    const size_t dot = name.find_last_of('.');
    return OutputFolderOf(desDir) + PartsBelow(subfolder) + (dot == std::string::npos ? std::string() : name.substr(0, dot + 1)) + "mp3";
}

std::string DestinationOf(const ListedFile& file, const EncoderSettings& settings)
{
    return DestinationFor(settings.DesDir, file.name, settings.KeepFolderTree ? file.subfolder : std::string());
}

std::vector<CConversionTask> BuildTasks(const std::vector<ListedFile>& files, const EncoderSettings& settings,
                                        std::vector<ListedFile>* existing)
{
    const std::string folder = OutputFolderOf(settings.DesDir);
    if (!IsFolder(folder))
        CreateFolderTree(folder);
    std::vector<CConversionTask> tasks;
    for (const ListedFile& file : files) {
        if (file.entry.unreadable)
            continue;
        const std::string destination = DestinationOf(file, settings);
        if (settings.SkipExisting && PathExists(destination)) {
            if (existing)
                existing->push_back(file);
            continue;
        }
        const std::string destinationFolder = destination.substr(0, destination.find_last_of('/') + 1);
        if (!IsFolder(destinationFolder))
            CreateFolderTree(destinationFolder);
        const OutputFormat out = DeriveOutputFormat(settings, file.entry.channels, file.entry.sampleRate, file.entry.totalSamples);
        CConversionTask task;
        task.m_source = file.folder + file.name;
        task.m_destination = destination;
        task.m_sourceRate = file.entry.sampleRate;
        task.m_sourceChannels = file.entry.channels;
        task.m_channels = out.channels;
        task.m_rate = out.rate;
        task.m_totalSamples = out.totalSamples;
        tasks.push_back(task);
    }
    return tasks;
}

size_t BuildBatch(CConvProg& prog, const std::vector<ListedFile>& files, const EncoderSettings& settings,
                  std::vector<ListedFile>* existing)
{
    const std::vector<CConversionTask> tasks = BuildTasks(files, settings, existing);
    for (const CConversionTask& task : tasks) {
        prog.m_overallTotal.fetch_add(task.m_totalSamples);
        prog.m_tasks.push_back(task);
    }
    return tasks.size();
}
