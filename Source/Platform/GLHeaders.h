#pragma once
// The one place that includes the GL headers (libepoxy resolves every entry point at run time).
// Only the GL*.cpp files of the Direct3D stand-in include this.

#include <epoxy/gl.h>
