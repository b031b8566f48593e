#pragma once
// Reading a model file (".bin"): little-endian chunks, the first the header chunk 'cvm2' whose
// payload is the rest of the file, then 'mesh' (the geometry), and for a skinned model 'skel'
// (the bones) followed by 'anim' (the clip). Chunks with other tags are skipped by their size;
// a chunk with tag 0, or the end of the file, ends it.
//
// The known chunks are read field by field and must be exactly as long as their fields. A file
// that breaks the format in any way (a chunk running past the end of the file, a count that does
// not fit its chunk, an unknown vertex format, an index beyond the vertices, a bone whose parent
// is not an earlier bone, an 'anim' without a 'skel' before it, a clip whose tracks do not match
// the bones, a skeleton without a clip, a repeated chunk) is refused as a whole with a message
// that says what was wrong: nothing half-read is ever drawn or animated.

#include "Graphics/Controller.h"
#include "Graphics/Mesh.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

// What a model file yields. The mesh comes with the one reference the model cache will hold.
struct ModelFileData
{
    ModelFileData() = default;
    ModelFileData(const ModelFileData&) = delete;
    ModelFileData& operator=(const ModelFileData&) = delete;
    ~ModelFileData();

    Mesh* mesh = nullptr; // none for a file without a 'mesh' chunk
    int32_t animated = 0; // 1 when the file holds a skeleton
    std::unique_ptr<Controller> controller;

    Mesh* TakeMesh();
};

// Reads the whole file from the stream's start. `path` names the controller (its clip rules look
// at it). False with the reason in error when the file is refused; out is then left empty.
bool ReadModelFile(std::istream& stream, const std::string& path, ModelFileData& out, std::string& error);
