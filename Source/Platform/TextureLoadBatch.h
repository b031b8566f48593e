#pragma once
// Texture files decoded on worker threads while the main thread goes on.
//
// While a batch is open on the main thread, D3DXCreateTextureFromFile reads a file and checks its
// header at once (a missing file or a bad header fails the call as before), makes the texture at
// the header's size, and hands the pixels to the batch's workers. The batch's Finish (or its
// end) waits for every picture and uploads each with its mip chain, on the main thread's GL
// context. Until then a texture's levels are allocated but unfilled: nothing may draw with it.
// A file whose data turns out bad after a good header is reported as the synchronous load would
// report it, and its texture is left transparent black.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform::GL
{
    class Texture;
}

namespace Platform
{
    class TextureLoadBatch
    {
    public:
        TextureLoadBatch();
        ~TextureLoadBatch(); // Finish
        TextureLoadBatch(const TextureLoadBatch&) = delete;
        TextureLoadBatch& operator=(const TextureLoadBatch&) = delete;

        // The batch open on this thread, if any (batches do not nest: an inner one stays closed).
        static TextureLoadBatch* Current();

        // Takes a reference to the texture until its picture is uploaded.
        void Add(GL::Texture& texture, std::string path, std::vector<std::uint8_t> bytes);
        // Waits for every picture added so far and uploads it.
        void Finish();

        struct Job; // one picture on its way from the file's bytes to its texture

    private:
        // Uploads the pictures decoded so far, in order; with wait, every one that was added.
        void UploadDone(bool wait);

        std::vector<std::unique_ptr<Job>> m_jobs;
        std::size_t m_uploaded = 0; // m_jobs before this one are uploaded
        bool m_open = false;
    };
}
