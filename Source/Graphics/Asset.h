#pragma once
// Asset: the reference-counted base of the shared pieces of a model file (Mesh, Skeleton, Animation).
//
// A new asset holds one reference, its creator's. AddRef takes one more; Release gives one back
// and deletes the asset when the last one goes. The model cache holds a mesh's reference; every
// animation controller holds one on its skeleton and one on each of its clips.

#include <cstdint>

class Asset
{
public:
    Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    virtual void AddRef() { ++m_refCount; }
    // The count after the release; at 0 the asset has deleted itself.
    virtual int32_t Release();
    virtual ~Asset() = default;

    int32_t GetRefCount() const { return m_refCount; }

private:
    int32_t m_refCount = 1;
};
