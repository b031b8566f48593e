#include "Graphics/ModelManager.h"

#include "Platform/Assert.h"
#include "Platform/Direct3D.h"

ModelManager* g_modelManager = nullptr;

void ModelManager::Create(IDirect3DDevice9* device)
{
    Destroy();
    g_modelManager = new ModelManager(device);
}

void ModelManager::Destroy()
{
    // By now every object has been shut down, so the map is empty; an entry still in it is left.
    delete g_modelManager;
    g_modelManager = nullptr;
}

void ModelManager::Add(ModelData& record)
{
    auto entry = std::make_unique<Entry>();
    entry->count = 1;
    entry->data = std::make_unique<ModelData>();
    ModelData& copy = *entry->data;
    copy.m_modelFile = record.m_modelFile;
    copy.m_binPath = record.m_binPath;
    copy.m_diffuse = record.m_diffuse;
    copy.m_glow = record.m_glow;
    copy.m_diffusePath = record.m_diffusePath;
    copy.m_glowPath = record.m_glowPath;
    copy.m_mesh = record.m_mesh;
    copy.m_animated = record.m_animated;
    if (record.m_controller)
        copy.m_controller = std::make_unique<Controller>(*record.m_controller);
    entry->diffuseBound = std::make_unique<bool>(false);
    copy.m_diffuseBound = entry->diffuseBound.get();
    record.m_diffuseBound = entry->diffuseBound.get();
    m_entries[copy.m_binPath] = std::move(entry);
}

void ModelManager::Acquire(ModelData& record)
{
    auto found = m_entries.find(record.m_binPath);
    if (found == m_entries.end())
        return;
    Entry& entry = *found->second;
    ++entry.count;
    const ModelData& cached = *entry.data;
    record.m_controller = cached.m_controller ? std::make_unique<Controller>(*cached.m_controller) : nullptr;
    record.m_modelFile = cached.m_modelFile;
    record.m_binPath = cached.m_binPath;
    record.m_diffuse = cached.m_diffuse;
    record.m_glow = cached.m_glow;
    record.m_diffusePath = cached.m_diffusePath;
    record.m_glowPath = cached.m_glowPath;
    record.m_mesh = cached.m_mesh;
    record.m_animated = cached.m_animated;
    record.m_diffuseBound = cached.m_diffuseBound;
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
    ModelData& copy = *entry.data;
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
