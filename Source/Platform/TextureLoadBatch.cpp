#include "Platform/TextureLoadBatch.h"

#include "Platform/GLResources.h"
#include "Platform/ImageFile.h"
#include "Platform/System.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Platform
{
    namespace
    {
        thread_local TextureLoadBatch* t_current = nullptr;

        // The main thread keeps building the level meanwhile; a few workers keep up with it.
        unsigned WorkerCount()
        {
            static const unsigned count = [] {
                const unsigned cores = std::thread::hardware_concurrency(); // reads /sys each time
                return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 6u);
            }();
            return count;
        }
    }

    struct TextureLoadBatch::Shared
    {
        struct Job
        {
            GL::Texture* texture = nullptr;
            std::string path;
            std::vector<std::uint8_t> bytes;
            Image image;
            std::vector<std::vector<std::uint8_t>> chain;
            std::string error;
            bool decoded = false;
            bool done = false;
        };

        std::mutex lock;
        std::condition_variable work, finished;
        std::deque<Job*> queue;
        std::vector<std::unique_ptr<Job>> jobs;
        std::vector<std::thread> workers;
        // Workers waiting for a job. The main thread wakes one only when none is awake, since
        // each wake costs it a system call; a worker that takes a job and sees more wakes the next.
        unsigned idle = 0;
        bool stopping = false;

        void Run()
        {
            std::unique_lock<std::mutex> hold(lock);
            for (;;)
            {
                ++idle;
                work.wait(hold, [this] { return stopping || !queue.empty(); });
                --idle;
                if (queue.empty())
                    return;
                Job* job = queue.front();
                queue.pop_front();
                // More waiting: a sleeping worker is woken from here, not by the main thread.
                if (!queue.empty() && idle > 0)
                    work.notify_one();
                hold.unlock();
                job->decoded = DecodeImage(job->bytes.data(), job->bytes.size(), job->image, job->error);
                job->bytes = {};
                if (job->decoded)
                    job->chain = GL::MipChainBelow(job->image.rgba.data(), job->image.width, job->image.height,
                                                   job->texture->GetLevelCount());
                hold.lock();
                job->done = true;
                finished.notify_all();
            }
        }

        void Stop()
        {
            {
                std::lock_guard<std::mutex> hold(lock);
                stopping = true;
            }
            work.notify_all();
            for (std::thread& worker : workers)
                worker.join();
            workers.clear();
            stopping = false;
        }
    };

    TextureLoadBatch::TextureLoadBatch() : m_shared(std::make_unique<Shared>())
    {
        if (!t_current)
        {
            t_current = this;
            m_open = true;
        }
    }

    TextureLoadBatch::~TextureLoadBatch()
    {
        Finish();
        if (m_open)
            t_current = nullptr;
    }

    TextureLoadBatch* TextureLoadBatch::Current() { return t_current; }

    void TextureLoadBatch::Add(GL::Texture& texture, std::string path, std::vector<std::uint8_t> bytes)
    {
        auto job = std::make_unique<Shared::Job>();
        job->texture = &texture;
        job->path = std::move(path);
        job->bytes = std::move(bytes);
        texture.AddRef();
        bool wake = false, spawn = false;
        {
            std::lock_guard<std::mutex> hold(m_shared->lock);
            m_shared->queue.push_back(job.get());
            m_shared->jobs.push_back(std::move(job));
            wake = m_shared->idle > 0 && m_shared->idle == m_shared->workers.size();
            spawn = m_shared->idle == 0 && m_shared->workers.size() < WorkerCount();
        }
        if (wake)
            m_shared->work.notify_one();
        else if (spawn)
            m_shared->workers.emplace_back([shared = m_shared.get()] { shared->Run(); });
    }

    void TextureLoadBatch::Finish()
    {
        // Every sleeping worker takes part in what is left; then the textures in the order they
        // were asked for, each as soon as it is ready.
        m_shared->work.notify_all();
        for (std::size_t i = 0;; ++i)
        {
            Shared::Job* job = nullptr;
            {
                std::unique_lock<std::mutex> hold(m_shared->lock);
                if (i >= m_shared->jobs.size())
                    break;
                job = m_shared->jobs[i].get();
                m_shared->finished.wait(hold, [job] { return job->done; });
            }
            GL::Texture& texture = *job->texture;
            if (job->decoded && job->image.width == texture.Width() && job->image.height == texture.Height())
                texture.UploadRgba(job->image.rgba.data(), job->chain);
            else
            {
                if (job->decoded)
                    job->error = "the picture's size changed after its header was read";
                OutputDebugString("Texture \"" + job->path + "\": " + job->error);
                const std::vector<std::uint8_t> clear(std::size_t(texture.Width()) * texture.Height() * 4, 0);
                texture.UploadRgba(clear.data());
            }
            texture.Release();
        }
        m_shared->Stop();
        m_shared->jobs.clear();
    }
}
