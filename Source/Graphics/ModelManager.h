#pragma once
// ModelManager: the model cache. Each model file is loaded once and its mesh and textures shared by
// every Model record that names it, with a count of the records using it.
//
// Entries are keyed by the record's m_binPath (the lower-case ".bin" path). An entry owns a copy of
// the first record that loaded the file: its textures, its mesh, its controller (the template every
// user's own controller is copied from) and the diffuse marker flag every user points at. The last
// Release frees them all. One cache per renderer, reached through the global pointer; the renderer
// creates it in its Initialize and destroys it in its destructor. Main thread only.

#include "Graphics/ModelData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class ModelManager
{
public:
    // A new empty cache becomes the global one; an existing one is destroyed first.
    static void Create();
    static void Destroy();

    bool Holds(const std::string& key) const { return m_entries.count(key) != 0; }
    // Files a record just loaded: count 1, the cache's own copy, the shared flag.
    void Add(ModelData& record);
    // Fills a record from the entry of its m_binPath, with a controller of its own; count + 1.
    void Acquire(ModelData& record);
    // Count - 1; the last one frees the entry and everything it owns. A key not in the cache is
    // an internal error: the assertion, nothing changes.
    void Release(const std::string& key);

    int32_t Count(const std::string& key) const;
    size_t Size() const { return m_entries.size(); }

private:
    struct Entry
    {
        ModelData data;
        int32_t count = 0;
        bool diffuseBound = false;
    };

    ModelManager() = default;

    std::map<std::string, std::unique_ptr<Entry>> m_entries;
};

extern ModelManager* g_modelManager;
