#pragma once
// The factory's access to the object archive "Objects.zip": one zip entry per level object.
//
// Entries are found by name with ASCII letters compared without regard to case. ReadEntry hands
// back the whole uncompressed entry in a new[] buffer followed by one zero byte, which the caller
// gives to a ZReader (which frees it); every failure gives null and a size of 0.

#include <cstdint>
#include <string>

struct ZipFile
{
    unsigned char* m_data = nullptr; // null when the entry could not be read
    int32_t m_size = 0;              // uncompressed size; 0 when m_data is null
};

class ZipReader
{
public:
    ZipReader() = default;
    ~ZipReader() { Close(); }
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Opens the archive at a game path; false when it cannot be opened.
    bool Open(const std::string& path);
    // Closes an entry still open and the archive, when open.
    void Close();
    bool IsOpen() const { return m_archive != nullptr; }

    unsigned char* ReadEntry(const std::string& name);
    ZipFile ReadFile(const std::string& name);

private:
    void* m_archive = nullptr;  // minizip's archive handle
    uint64_t m_entrySize = 0;   // uncompressed size of the entry last read
};
