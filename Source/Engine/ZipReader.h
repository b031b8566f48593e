#pragma once
// The factory's access to the object archive "Objects.zip": one zip entry per level object.
//
// Entries are found by name with ASCII letters compared without regard to case (the first entry
// of a name wins), through a table of the directory made when the archive is opened. ReadEntry
// hands back the whole uncompressed entry in a new[] buffer followed by one zero byte, which the
// caller gives to a ZReader (which frees it); every failure gives null and a size of 0.
//
// An entry's declared sizes are checked before anything is allocated: its packed bytes must lie
// within the archive, its unpacked size must be one that those bytes can give, and no entry may
// unpack to more than MaxEntryBytes (a level object's record is a few kilobytes). An entry
// over a bound is refused with a line naming the archive, the entry and the size.
//
// An archive of up to MaxInMemoryBytes is read whole when it opens and minizip reads it from
// memory: its many small seeks and reads of each header would otherwise each be a system call.
//
// ReadAhead names the entries the caller is about to read, in order: a thread of the reader's
// own inflates them meanwhile (a level load reads every object's entry, one after another, and
// has much else to do between them), and ReadEntry hands over the bytes made for the name asked
// for, or reads the entry itself when the thread has not begun it yet. What the thread could not
// read (a missing, refused or damaged entry, or names asked for out of that order) is read as
// ever, with the same results and messages.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct ZipFile
{
    unsigned char* m_data = nullptr; // null when the entry could not be read
    int32_t m_size = 0;              // uncompressed size; 0 when m_data is null
};

class ZipReader
{
public:
    static constexpr uint64_t MaxEntryBytes = uint64_t(16) << 20;
    static constexpr uint64_t MaxInMemoryBytes = uint64_t(64) << 20;

    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Opens the archive at a game path and lists its entries; false when it cannot be opened.
    bool Open(const std::string& path);
    // Closes an entry still open and the archive, when open.
    void Close();
    bool IsOpen() const { return m_archive != nullptr; }

    unsigned char* ReadEntry(const std::string& name);
    ZipFile ReadFile(const std::string& name);

    // Starts inflating these entries, in this order, for the ReadEntry calls to come; a read-ahead
    // still running is stopped first. Only for an archive held in memory; otherwise nothing.
    void ReadAhead(const std::vector<std::string>& names);

    // The entries' names as the archive writes them, in directory order, each name once.
    std::vector<std::string> EntryNames() const;

private:
    struct Entry
    {
        std::string name;
        uint64_t directoryOffset = 0; // minizip's file position
        uint64_t fileNumber = 0;
    };

    const Entry* Find(const std::string& name) const;
    void Refuse(const std::string& name, const std::string& why) const;
    // The entry through a minizip handle over this archive: null, and a reason when it was
    // refused, when it cannot be read.
    unsigned char* Inflate(void* archive, const Entry& entry, uint64_t& size, std::string& refusal) const;
    // The read-ahead's bytes for this entry, when it made them; null to read it here.
    unsigned char* TakeAhead(const Entry& entry, uint64_t& size);
    void StopReadAhead();

    struct Ahead;
    std::unique_ptr<Ahead> m_ahead;

    // The archive's bytes and minizip's place in them, when it is read from memory.
    struct Memory
    {
        std::vector<unsigned char> bytes;
        uint64_t at = 0;
    };

    void* m_archive = nullptr;  // minizip's archive handle
    Memory m_memory;
    std::string m_path;         // as resolved, for messages
    uint64_t m_archiveBytes = 0;
    uint64_t m_entrySize = 0;   // uncompressed size of the entry last read
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, size_t> m_index; // folded name -> entry
};
