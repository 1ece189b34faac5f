#include "batch/batch_builder.h"

#include "batch/chapter_parts.h"
#include "batch/source_caption.h"
#include "platform/file_identity.h"
#include "platform/folders.h"
#include "platform/known_folders.h"

#include <filesystem>
#include <unordered_map>

std::string RepeatedSourceText(const RepeatedSource& file)
{
    return file.source == file.sameAs ? file.source + " is listed twice: it is converted once."
                                      : file.source + " is the same file as " + file.sameAs + ": it is converted once.";
}

std::string UnreadableReason(const ListedFile& file)
{
    return file.unreadableReason.empty() ? "cannot be read" : file.unreadableReason;
}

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

// The folder a listed file's MP3 goes to under the settings, ending with "/".
std::string DestinationFolderOf(const ListedFile& file, const EncoderSettings& settings)
{
    return OutputFolderOf(settings.DesDir) + PartsBelow(settings.KeepFolderTree ? file.subfolder : std::string());
}

// The task of a listed file's audio from frame `first` to frame `end` (end excluded).
CConversionTask TaskOf(const ListedFile& file, const EncoderSettings& settings, uint64_t first, uint64_t end)
{
    const uint64_t channels = file.entry.channels;
    const OutputFormat out = DeriveOutputFormat(settings, file.entry.channels, file.entry.sampleRate, (end - first) * channels);
    CConversionTask task;
    task.m_source = file.folder + file.name;
    task.m_sourceRate = file.entry.sampleRate;
    task.m_sourceChannels = file.entry.channels;
    task.m_channels = out.channels;
    task.m_rate = out.rate;
    task.m_totalSamples = out.totalSamples;
    return task;
}

// One text per file on the disk: its identity, or for a file that cannot be looked at
// (it fails later, as a task) its absolute path with "." and ".." worked out.
std::string SameFileKey(const std::string& path)
{
    if (const std::optional<FileIdentity> identity = IdentityOf(path))
        return std::to_string(identity->device) + ":" + std::to_string(identity->inode);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

uint64_t FramesOf(const FileEntry& entry)
{
    return entry.channels == 0 ? 0 : entry.totalSamples / entry.channels;
}

// The task goes into the batch unless the settings skip it for its existing MP3; the
// folder it needs is made now.
void Add(CConversionTask task, const EncoderSettings& settings, std::vector<CConversionTask>& tasks,
         std::vector<ExistingMp3>* existing)
{
    if (settings.SkipExisting && PathExists(task.m_destination)) {
        if (existing)
            existing->push_back({task.m_source, SourceCaption(task), task.m_destination});
        return;
    }
    const std::string folder = task.m_destination.substr(0, task.m_destination.find_last_of('/') + 1);
    if (!IsFolder(folder))
        CreateFolderTree(folder);
    tasks.push_back(std::move(task));
}

void AddChapters(const ListedFile& file, const EncoderSettings& settings, std::vector<CConversionTask>& tasks,
                 std::vector<ExistingMp3>* existing)
{
    const std::string folder = DestinationFolderOf(file, settings) + BookFolderName(file.name) + "/";
    for (SourcePart& part : ChapterParts(file.chapters, FramesOf(file.entry))) {
        CConversionTask task = TaskOf(file, settings, part.first, part.end);
        task.m_destination = folder + ChapterFileName(part.number, part.count, part.title);
        task.m_part = std::move(part);
        Add(std::move(task), settings, tasks, existing);
    }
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
                                        std::vector<ExistingMp3>* existing, std::vector<RepeatedSource>* repeated)
{
    const std::string folder = OutputFolderOf(settings.DesDir);
    if (!IsFolder(folder))
        CreateFolderTree(folder);
    std::vector<CConversionTask> tasks;
    // Each file on the disk, with the source that converts it.
    std::unordered_map<std::string, std::string> sources;
    for (const ListedFile& file : files) {
        if (file.entry.unreadable)
            continue;
        const std::string source = file.folder + file.name;
        const auto [first, isNew] = sources.emplace(SameFileKey(source), source);
        if (!isNew) {
            if (repeated)
                repeated->push_back({source, first->second});
            continue;
        }
        if (settings.SplitChapters && !file.chapters.empty()) {
            AddChapters(file, settings, tasks, existing);
            continue;
        }
        CConversionTask task = TaskOf(file, settings, 0, FramesOf(file.entry));
        task.m_destination = DestinationOf(file, settings);
        Add(std::move(task), settings, tasks, existing);
    }
    return tasks;
}

size_t BuildBatch(CConvProg& prog, const std::vector<ListedFile>& files, const EncoderSettings& settings,
                  std::vector<ExistingMp3>* existing)
{
    const std::vector<CConversionTask> tasks = BuildTasks(files, settings, existing);
    for (const CConversionTask& task : tasks) {
        prog.m_overallTotal.fetch_add(task.m_totalSamples);
        prog.m_tasks.push_back(task);
    }
    return tasks.size();
}
