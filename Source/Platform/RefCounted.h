#pragma once
// The reference count of every object the Direct3D and D3DX stand-ins hand out: made with one
// reference, deleted by the Release that drops the last, as a COM object is.

#include <atomic>

#include "Platform/WindowsTypes.h"

namespace Platform
{
    template <class Interface>
    class RefCounted : public Interface
    {
    public:
        ULONG AddRef() override { return ++m_references; }
        ULONG Release() override
        {
            const ULONG left = --m_references;
            if (left == 0)
                delete this;
            return left;
        }

    private:
        std::atomic<ULONG> m_references{1};
    };
}
