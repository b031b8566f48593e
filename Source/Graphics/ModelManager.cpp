#include "Graphics/ModelManager.h"

#include "Platform/Assert.h"
#include "Platform/Direct3D.h"

ModelManager* g_modelManager = nullptr;

void ModelManager::Create()
{
    Destroy();
    g_modelManager = new ModelManager;
}

void ModelManager::Destroy()
{
    // By now every object has been shut down, so the map is empty; an entry still in it is left.
    delete g_modelManager;
    g_modelManager = nullptr;
}

namespace
{
    // What every record of one file shares: all but the controller, of which each gets its own copy.
    void CopyShared(const ModelData& from, ModelData& to)
    {
        to.m_modelFile = from.m_modelFile;
        to.m_binPath = from.m_binPath;
        to.m_diffuse = from.m_diffuse;
        to.m_glow = from.m_glow;
        to.m_diffusePath = from.m_diffusePath;
        to.m_glowPath = from.m_glowPath;
        to.m_mesh = from.m_mesh;
        to.m_animated = from.m_animated;
        to.m_controller = from.m_controller ? std::make_unique<Controller>(*from.m_controller) : nullptr;
        to.m_diffuseBound = from.m_diffuseBound;
    }
}

void ModelManager::Add(ModelData& record)
{
    auto entry = std::make_unique<Entry>();
    entry->count = 1;
    CopyShared(record, entry->data);
    entry->data.m_diffuseBound = &entry->diffuseBound;
    record.m_diffuseBound = &entry->diffuseBound;
    m_entries[entry->data.m_binPath] = std::move(entry);
}

void ModelManager::Acquire(ModelData& record)
{
    auto found = m_entries.find(record.m_binPath);
    if (found == m_entries.end())
        return;
    Entry& entry = *found->second;
    ++entry.count;
    CopyShared(entry.data, record);
}

void ModelManager::Release(const std::string& key)
{
    auto found = m_entries.find(key);
    if (found == m_entries.end())
    {
        CF_ASSERT_AT(0 && "FUCK MODELS", "ModelManager", 97);
        return;
    }
    Entry& entry = *found->second;
    if (entry.count > 1)
    {
        --entry.count;
        return;
    }
    ModelData& copy = entry.data;
    if (copy.m_glow)
        copy.m_glow->Release();
    if (copy.m_diffuse)
        copy.m_diffuse->Release();
    copy.m_controller.reset();
    delete copy.m_mesh; // outright, whatever its count
    m_entries.erase(found);
}

int32_t ModelManager::Count(const std::string& key) const
{
    auto found = m_entries.find(key);
    return found == m_entries.end() ? 0 : found->second->count;
}
