#pragma once
// An ID3DXBuffer holding text (compile errors), zero-terminated.

#include <string>

#include "Platform/D3DX.h"

namespace Platform
{
    ID3DXBuffer* CreateTextBuffer(const std::string& text);
}
