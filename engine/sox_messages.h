#pragma once

class CConversionTask;

// libsox writes its own failures and warnings to standard error unless a program takes
// them. These go into the log of the task whose effects chain is running on the calling
// thread, at LogWarning, in the log's own words; messages on any other thread are dropped.
void InstallSoxMessageHandler();

// For the life of the object, libsox's messages on this thread go to the task's log.
class SoxMessagesTo {
public:
    explicit SoxMessagesTo(CConversionTask* task);
    ~SoxMessagesTo();
    SoxMessagesTo(const SoxMessagesTo&) = delete;
    SoxMessagesTo& operator=(const SoxMessagesTo&) = delete;

private:
    CConversionTask* m_previous;
};
