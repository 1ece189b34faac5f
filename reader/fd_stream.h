#pragma once
#include <taglib/tiostream.h>

// A read-only TagLib stream over a descriptor: positioned reads only, so the file
// position that the MP4 reader relies on is never moved, and the descriptor is not
// closed with the stream.
class FdStream : public TagLib::IOStream {
public:
    explicit FdStream(int fd);

    TagLib::FileName name() const override { return ""; }
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long = 0, unsigned long = 0) override {}
    void removeBlock(unsigned long = 0, unsigned long = 0) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return m_length >= 0; }
    void seek(long offset, Position p = Beginning) override;
    long tell() const override { return m_position; }
    long length() override { return m_length < 0 ? 0 : m_length; }
    void truncate(long) override {}

private:
    int m_fd;
    long m_length;
    long m_position = 0;
};
