#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

// An output file is written under a hidden name in its destination folder and only gets
// its final name once it is complete, so no half-written file ever carries a final name.
// Its writer holds a lock on it (flock) from before anyone can see it until it is renamed
// or removed, so a later run tells a part file of a run that died from one being written.

// "base (n).ext", where ext is the file name's last extension (with its dot), if any.
std::string NumberedName(const std::string& path, int n);

// One part file, ".<name>.XXXXXX.part" beside its final name (XXXXXX drawn at random).
// The lock lasts as long as the object.
class PartFile {
public:
    PartFile() = default;
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // Creates the file, empty and locked; false with errno set.
    bool Create(const std::string& finalPath);
    const std::string& Path() const { return m_path; }

    // A buffered stream for writing the file, on a descriptor of its own: closing the
    // stream leaves the lock in place. Null with errno set.
    FILE* OpenStream() const;

    // Puts what the file holds on the disk; false with errno set.
    bool Sync() const;

    // Renames the file to finalPath without ever replacing a file; when that name is
    // taken, to the first free NumberedName(finalPath, 2, 3, ...). Returns the name it
    // got, or an empty string with errno set (the file keeps its part name).
    std::string Commit(const std::string& finalPath);

    // False with errno set when the file could not be removed.
    bool Remove();

private:
    int m_fd = -1;
    std::string m_path;
};

// Removes the part files in folder that no living writer holds: regular files (never a
// link) named as PartFile names them, whose lock can be taken at once, and that are still
// the file that was locked when they are removed. Returns how many went.
size_t SweepStalePartFiles(const std::string& folder);

// The same for the first call with a folder in this process; 0 for every later one.
size_t SweepStalePartFilesOnce(const std::string& folder);
