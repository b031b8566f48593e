/*
 * Drops one reference and deletes the asset at zero.
 */
#include "Graphics/Asset.h"

int32_t Asset::Release()
{
    // Kept in a local because the member is gone after the delete.
    const int32_t count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}
