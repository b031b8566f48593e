#include "Platform/TextureLoadBatch.h"

#include "Platform/GLResources.h"
#include "Platform/ImageFile.h"
#include "Platform/System.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Platform
{
    struct TextureLoadBatch::Job
    {
        GL::Texture* texture = nullptr;
        std::string path;
        std::vector<std::uint8_t> bytes;
        Image image;
        std::vector<std::vector<std::uint8_t>> chain;
        std::string error;
        bool decoded = false;
        std::atomic<bool> done{false};

        void Decode()
        {
            decoded = DecodeImage(bytes.data(), bytes.size(), image, error);
            bytes = {};
            if (decoded)
                chain = GL::MipChainBelow(image.rgba.data(), image.width, image.height, texture->GetLevelCount());
        }
    };

    namespace
    {
        thread_local TextureLoadBatch* t_current = nullptr;

        // The decoders every batch shares. They are started as a load first needs them and kept
        // for the life of the program: starting and joining threads for every load cost the main
        // thread more than the decoding they took from it. A decoder that finishes a picture
        // waits a little before it sleeps, because a load asks for its next picture within tens
        // of microseconds and waking a sleeper costs the asking thread a system call.
        class DecodePool
        {
        public:
            static DecodePool& Get()
            {
                static DecodePool pool;
                return pool;
            }

            ~DecodePool()
            {
                {
                    std::lock_guard<std::mutex> hold(m_lock);
                    m_stopping = true;
                }
                m_work.notify_all();
                for (std::thread& worker : m_workers)
                    worker.join();
            }

            void Push(TextureLoadBatch::Job* job)
            {
                bool wake = false;
                {
                    std::lock_guard<std::mutex> hold(m_lock);
                    m_queue.push_back(job);
                    m_pending.store(m_queue.size(), std::memory_order_release);
                    const bool watched = m_spinning.load(std::memory_order_acquire) > 0;
                    wake = !watched && m_sleeping > 0;
                    if (!watched && !wake && m_workers.size() < Limit())
                        m_workers.emplace_back([this] { Run(); });
                }
                if (wake)
                    m_work.notify_one();
            }

            // A queued job, taken so the calling thread decodes it; null when none is queued.
            TextureLoadBatch::Job* TakeQueued()
            {
                if (m_pending.load(std::memory_order_acquire) == 0)
                    return nullptr;
                std::lock_guard<std::mutex> hold(m_lock);
                return PopLocked();
            }

        private:
            // The main thread keeps building the level meanwhile; a few decoders keep up with it.
            static std::size_t Limit()
            {
                static const unsigned count = [] {
                    const unsigned cores = std::thread::hardware_concurrency(); // reads /sys each time
                    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 6u);
                }();
                return count;
            }

            TextureLoadBatch::Job* PopLocked()
            {
                if (m_queue.empty())
                    return nullptr;
                TextureLoadBatch::Job* job = m_queue.front();
                m_queue.pop_front();
                m_pending.store(m_queue.size(), std::memory_order_release);
                return job;
            }

            // Waits for work, watching the queue for a while before sleeping; null when stopping.
            TextureLoadBatch::Job* Take()
            {
                constexpr auto kWatch = std::chrono::microseconds(200);
                m_spinning.fetch_add(1, std::memory_order_acq_rel);
                const auto until = std::chrono::steady_clock::now() + kWatch;
                for (unsigned turn = 0;; ++turn)
                {
                    if (m_pending.load(std::memory_order_acquire) > 0)
                    {
                        std::lock_guard<std::mutex> hold(m_lock);
                        if (TextureLoadBatch::Job* job = PopLocked())
                        {
                            m_spinning.fetch_sub(1, std::memory_order_acq_rel);
                            return job;
                        }
                    }
                    if (turn % 64 == 63 && std::chrono::steady_clock::now() >= until)
                        break;
                    std::this_thread::yield();
                }
                std::unique_lock<std::mutex> hold(m_lock);
                // Under the lock, so a push either sees this decoder watching or sees it asleep.
                m_spinning.fetch_sub(1, std::memory_order_acq_rel);
                ++m_sleeping;
                m_work.wait(hold, [this] { return m_stopping || !m_queue.empty(); });
                --m_sleeping;
                return m_stopping ? nullptr : PopLocked();
            }

            void Run()
            {
                while (TextureLoadBatch::Job* job = Take())
                {
                    // More waiting and nobody watching: the next sleeper is woken from here,
                    // not by the thread that asked.
                    if (m_pending.load(std::memory_order_acquire) > 0 && m_spinning.load(std::memory_order_acquire) == 0)
                        m_work.notify_one();
                    job->Decode();
                    job->done.store(true, std::memory_order_release);
                    job->done.notify_all();
                }
            }

            std::mutex m_lock;
            std::condition_variable m_work;
            std::deque<TextureLoadBatch::Job*> m_queue;
            std::atomic<std::size_t> m_pending{0}; // the queue's length, read without the lock
            std::atomic<unsigned> m_spinning{0};    // decoders watching the queue
            unsigned m_sleeping = 0;                // decoders asleep on m_work
            bool m_stopping = false;
            std::vector<std::thread> m_workers;
        };
    }

    TextureLoadBatch::TextureLoadBatch()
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
        // Pictures that are ready go up now, so that little is left for the end of the load.
        UploadDone(false);
        auto job = std::make_unique<Job>();
        job->texture = &texture;
        job->path = std::move(path);
        job->bytes = std::move(bytes);
        texture.AddRef();
        m_jobs.push_back(std::move(job));
        DecodePool::Get().Push(m_jobs.back().get());
    }

    void TextureLoadBatch::Finish()
    {
        // What no decoder has taken yet is decoded here rather than waited for.
        DecodePool& pool = DecodePool::Get();
        if (m_uploaded < m_jobs.size())
            while (Job* job = pool.TakeQueued())
            {
                job->Decode();
                job->done.store(true, std::memory_order_release);
            }
        UploadDone(true);
        m_jobs.clear();
        m_uploaded = 0;
    }

    void TextureLoadBatch::UploadDone(bool wait)
    {
        // In the order the textures were asked for, so that messages come in that order.
        for (; m_uploaded < m_jobs.size(); ++m_uploaded)
        {
            Job& job = *m_jobs[m_uploaded];
            if (!job.done.load(std::memory_order_acquire))
            {
                if (!wait)
                    return;
                job.done.wait(false, std::memory_order_acquire);
            }
            GL::Texture& texture = *job.texture;
            if (job.decoded && job.image.width == texture.Width() && job.image.height == texture.Height())
                texture.UploadRgba(job.image.rgba.data(), job.chain);
            else
            {
                if (job.decoded)
                    job.error = "the picture's size changed after its header was read";
                OutputDebugString("Texture \"" + job.path + "\": " + job.error);
                const std::vector<std::uint8_t> clear(std::size_t(texture.Width()) * texture.Height() * 4, 0);
                texture.UploadRgba(clear.data());
            }
            texture.Release();
            // The pixels are not needed once GL has its copy.
            job.image = {};
            job.chain = {};
        }
    }
}
