/*
 * Turns a level object's serialized record into drawable model records and lights, then drives the
 * one at m_currentData. File names become paths, the .bin path becomes the key under which the
 * cache shares textures and meshes, and each record gets its own controller to animate.
 * Deserialize, Initialize and LoadData must run in that order, since each works on what the one
 * before left in m_modelData. Shutdown gives back one cache count per record.
 */
#include "Graphics/Model.h"

#include "Graphics/FileReader.h"
#include "Graphics/ModelFile.h"
#include "Graphics/ModelManager.h"

#include "Engine/FileRW.h"
#include "Engine/Globals.h"
#include "Engine/Helpers.h"
#include "Engine/Object.h"

#include "Platform/D3DX.h"
#include "Platform/File.h"
#include "Platform/System.h"

#include <cstdio>

std::string ModelFileMessage(const std::string& path, const std::string& what)
{
    return "Model file " + path + ": " + what + "; the model is dropped";
}

// Destroying the records frees their controllers but gives nothing back to the cache; only
// Shutdown does that, so it has to come first.
Model::~Model() { m_lights.Clear(); }

void Model::Deserialize(ZReader& reader)
{
    m_lights.Empty();
    // One template serves every light. The record holds no orientation, so each light gets this
    // quarter turn about x.
    Light templateLight;
    templateLight.type = 0;
    const D3DXVECTOR3 xAxis(1.0f, 0.0f, 0.0f);
    D3DXQuaternionRotationAxis(&templateLight.orientation, &xAxis, -D3DX_PI / 2.0f);

    int32_t firstCount = 0;
    reader.ReadString(m_name);
    reader.Read(firstCount);
    reader.Read(m_secondCount);
    reader.ReadString(m_secondName);
    reader.Read(m_distanceCull);

    // Both counts cover a single run of tagged entries: 2 and 1 mean three tags. The sum is 64-bit
    // because two large counts, say 2,000,000,000 each, would overflow 32 bits. A sum of zero or
    // less reads no entries.
    const int64_t entries = static_cast<int64_t>(firstCount) + m_secondCount;
    for (int64_t i = 0; i < entries; ++i)
    {
        std::string tag;
        reader.ReadString(tag);
        if (tag == "animation")
        {
            auto record = std::make_unique<ModelData>();
            std::string file, glow;
            reader.ReadString(file);
            reader.ReadString(glow);
            if (file == "NULL" || file == "Null" || file == "null")
                throw Engine::Exception("NULL is not a model file", "Model", 135);
            // Names of the models and textures folders' files, never paths elsewhere.
            const char* owner = m_owner ? m_owner->m_name.GetText() : "";
            // Both names have been read by now, so skipping the record leaves the reader at the
            // next tag.
            if (!Platform::IsPlainFileName(file))
            {
                std::fprintf(stderr, "Model of \"%s\": \"%s\" is not a file name of the models folder; that model is skipped\n",
                             owner, file.c_str());
                continue;
            }
            // Only the exact spelling "NULL" means no glow; LoadModelFile looks for the same word
            // at the end of the path.
            if (glow != "NULL" && !Platform::IsPlainFileName(glow))
            {
                std::fprintf(stderr, "Model of \"%s\": \"%s\" is not a file name of the textures folder; the model has no glow\n",
                             owner, glow.c_str());
                glow = "NULL";
            }
            record->m_modelFile = Engine::GetModelsFolder() + file;
            record->m_glowPath = Engine::GetTexturesFolder() + glow;
            m_modelData.push_back(std::move(record));
        }
        else if (tag == "Light")
        {
            reader.Read(templateLight.radius);
            reader.Read(templateLight.position);
            reader.Read(templateLight.colour);
            reader.Read(templateLight.intensity);
            reader.Read(templateLight.type);
            m_lights.AddLight(templateLight);
        }
        // Any other tag reads nothing but still counts.
    }
}

// For "Lamp.fbx" the diffuse path ends in "lamp.png", and both m_binPath and m_fileKey end in
// "lamp.bin". With several records, m_fileKey keeps the name of the last one that has either
// extension.
void Model::Initialize()
{
    m_lightsOn = true;
    m_dataAcquired = true;
    for (auto& record : m_modelData)
    {
        const Engine::PathInfo file(record->m_modelFile);
        record->m_diffusePath = Engine::GetTexturesFolder() + file.name + ".png";
        if (file.extension == ".fbx" || file.extension == ".bin")
        {
            record->m_binPath = file.WithExtension(".bin");
            m_fileKey = file.name + ".bin";
        }
        // The textures are the cache's: the record only lets go of them.
        record->m_diffuse = nullptr;
        record->m_glow = nullptr;
    }
}

void Model::LoadData(IDirect3DDevice9* device)
{
    // The index moves only past a record that is kept. If the second of three fails, erasing it
    // brings the third to index 1, which is tried next.
    for (size_t i = 0; i < m_modelData.size();)
    {
        ModelData& record = *m_modelData[i];
        if (g_modelManager && g_modelManager->Holds(record.m_binPath))
        {
            // Acquire also overwrites the record's paths with the entry's, so the glow of
            // whichever record loaded the file first applies to all its users.
            g_modelManager->Acquire(record);
            ++i;
        }
        else if (g_modelManager && LoadModelFile(device, record.m_binPath, record))
        {
            g_modelManager->Add(record);
            ++i;
        }
        else
        {
            m_modelData.erase(m_modelData.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Until Add files the record, the textures created here are held by it alone, so every failure
// after this point must release them.
bool Model::LoadModelFile(IDirect3DDevice9* device, const std::string& path, ModelData& record)
{
    if (FAILED(D3DXCreateTextureFromFile(device, record.m_diffusePath.c_str(), &record.m_diffuse)))
    {
        record.m_diffuse = nullptr;
        return false;
    }
    // A glow is optional: if it cannot be loaded, the model goes on without one.
    if (record.m_glowPath != Engine::GetTexturesFolder() + "NULL" &&
        FAILED(D3DXCreateTextureFromFile(device, record.m_glowPath.c_str(), &record.m_glow)))
        record.m_glow = nullptr;

    // Nothing of a file that fails stays behind: its textures go with it.
    auto dropTextures = [&record] {
        if (record.m_glow)
            record.m_glow->Release();
        if (record.m_diffuse)
            record.m_diffuse->Release();
        record.m_glow = record.m_diffuse = nullptr;
    };

    std::istringstream stream;
    FileReader::OpenBinaryFile(stream, path);
    if (!stream)
    {
        dropTextures();
        return false;
    }
    ModelFileData data;
    std::string error;
    if (!ReadModelFile(stream, path, data, error))
    {
        Platform::OutputDebugString(ModelFileMessage(path, error));
        dropTextures();
        return false;
    }
    record.m_animated = data.animated;
    // Mesh and controller are moved out because data ends with this call. The mesh is null for a
    // file without a 'mesh' chunk.
    record.m_mesh = data.TakeMesh();
    if (record.m_mesh)
        record.m_mesh->CreateBuffers(device);
    record.m_controller = std::move(data.controller);
    return true;
}

ModelData* Model::CurrentData() const
{
    if (m_currentData < 0 || static_cast<size_t>(m_currentData) >= m_modelData.size())
        return nullptr;
    return m_modelData[static_cast<size_t>(m_currentData)].get();
}

// Only the current record's controller moves on; the others stay where they were until picked.
void Model::Animate(float dt)
{
    ModelData* record = CurrentData();
    if (!record || !record->m_controller)
        return;
    record->m_controller->Advance(dt);
    record->m_controller->Update();
}

// A record without a controller returns early, leaving the effect's technique and the depth state
// untouched.
void Model::SetBoneMatrices(IDirect3DDevice9* device, ID3DXEffect* effect)
{
    ModelData* record = CurrentData();
    if (!record || !record->m_controller || !device || !effect)
        return;
    if (record->m_animated == 1)
    {
        const Controller& controller = *record->m_controller;
        const Skeleton* skeleton = controller.GetSkeleton();
        const std::vector<D3DXMATRIX>& posed = controller.GetPosedMatrices();
        if (skeleton)
        {
            // With row vectors the inverse bind comes first: a vertex goes from model space into
            // its bone's space, then out through the posed matrix.
            m_skinning.assign(skeleton->m_bones.size(), D3DXMATRIX());
            for (size_t i = 0; i < m_skinning.size() && i < posed.size(); ++i)
                D3DXMatrixMultiply(&m_skinning[i], &skeleton->m_bones[i].inverseBind, &posed[i]);
            effect->SetMatrixArray("aBoneMatrices", m_skinning.data(), static_cast<UINT>(m_skinning.size()));
        }
        effect->SetTechnique("Animated");
    }
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

// Rewinds every record, not just the current one. Only the time is set; no pose is recomputed
// here.
void Model::Reset()
{
    for (auto& record : m_modelData)
        if (record->m_controller)
            record->m_controller->m_time = 0.0f;
}

void Model::Shutdown()
{
    for (auto& record : m_modelData)
    {
        record->m_controller.reset();
        // The flag keeps a second Shutdown from giving the same counts back twice. Two records of
        // one file hold two counts, so the first Release leaves one and the second frees the
        // entry.
        if (m_dataAcquired && g_modelManager)
            g_modelManager->Release(record->m_binPath);
        record->m_diffuse = nullptr;
        record->m_glow = nullptr;
        // The cache may free these now; a record brought back fills them again in LoadData.
        record->m_mesh = nullptr;
        record->m_diffuseBound = nullptr;
    }
    m_dataAcquired = false;
}
