#pragma once
#include "engine/reader_messages.h"
#include "platform/descriptor_io.h"
#include "protocol/records.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The reader process seen from the program: forked per file by a spawner (or started on
// its own when the spawner cannot, and per load of probes), read with a bound on the
// wall-clock time each record may take, ended and reaped. Every record header is checked
// here before its payload is read; the payload's contents are checked by its decoder.
// What the reader writes on its standard error comes to the program through a pipe, kept
// as ReaderMessages.
class ReaderProcess {
public:
    ReaderProcess() = default;
    ~ReaderProcess();
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    // A conversion reader over the opened source `sourceFd` (the caller keeps it and may
    // close it at once); records come back over a pipe.
    bool StartConversion(int sourceFd, const std::vector<std::string>& args);
    // A probe reader; descriptors go to it, records come back, over one socket.
    bool StartProbe();
    bool Running() const { return m_pid > 0; }

    enum class Read { kRecord, kFailed, kStopped };
    using KeepWaiting = std::function<bool()>;

    // The next record: its header checked (a known type, a length within its bound)
    // before its payload is read. The whole record must come within the silence bound:
    // a reader that sends a byte now and then is as silent as one that sends none.
    Read NextRecord(reader::RecordHeader& header, std::vector<uint8_t>& payload, const KeepWaiting& keepWaiting);

    // Hands a file to a probe reader as request `number`; false (the reader ended,
    // Cause() says why) on failure.
    bool SendFile(int fd, uint32_t number);

    // The record broke the protocol: the reader is ended, and the cause says so.
    void Refuse(const std::string& why = "it sent a damaged record");
    // Waits for a reader that sent its last record to exit; false (Cause() set) when it
    // did not end cleanly.
    bool Finish();
    // Ends the reader at once (a cancel), without a cause.
    void Stop();

    // Why the reader failed: "segmentation fault", "no answer for 10 seconds", ...
    const std::string& Cause() const { return m_cause; }
    // What the reader wrote on its standard error so far (all of it once it ended),
    // cleaned and bounded; afterwards it starts over.
    std::vector<std::string> TakeMessages() { return m_messages.TakeLines(); }

private:
    Read NextHeader(reader::RecordHeader& header, const KeepWaiting& keepWaiting);
    // A conversion reader is forked by the spawner; a probe reader is started on its own.
    bool Spawn(const std::vector<std::string>& args, int input, int output, int own, bool forked);
    void CloseMessages();
    Read ReadExactly(uint8_t* out, size_t size, const KeepWaiting& keepWaiting);
    Read Fail(const std::string& cause);
    void EndProcess(bool kill);
    // How the ended reader ended, in words; empty for a clean exit.
    std::string StatusCause() const;
    // Ends a reader that closed its end, and says why it ended early.
    std::string EndedCause();

    int m_pid = -1;
    int m_status = 0;
    int m_fd = -1;
    // The read end of the reader's standard error, and what came through it.
    DrainedDescriptor m_error;
    ReaderMessages m_messages;
    // When the program began to wait for the record it is reading.
    uint32_t m_recordStart = 0;
    std::vector<uint8_t> m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
    std::string m_cause;
};

// The reader executable, beside the running program's executable.
std::string ReaderProgramPath();
// Tests run a stand-in reader, and bound its silence more tightly.
void SetReaderProgramPath(const std::string& path);
void SetReaderSilenceMs(uint32_t ms);
// The process that forks conversion readers, or -1 when none runs.
int ReaderSpawnerId();
