#include "Platform/TextureLoadBatch.h"

#include "Platform/GLResources.h"
#include "Platform/ImageFile.h"
#include "Platform/System.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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

        // The pictures decoders make are freed by a decoder once the batch has ended, the file's
        // bytes by the loading thread: freeing memory that another thread's allocations came
        // from takes that allocator's lock, and the loading thread waited on it.
        void Decode()
        {
            decoded = DecodeImage(bytes.data(), bytes.size(), image, error);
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
        // watches the queue for a while before it sleeps, because a load asks for its next picture
        // within tens of microseconds and waking a sleeper costs the asking thread a system call;
        // the loading thread never waits on a lock a decoder holds for longer than a queue step.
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
                m_stopping.store(true);
                m_signal.fetch_add(1);
                m_signal.notify_all();
                for (std::thread& worker : m_workers)
                    worker.join();
            }

            void Push(TextureLoadBatch::Job* job)
            {
                {
                    std::lock_guard<std::mutex> hold(m_lock);
                    m_queue.push_back(job);
                }
                // Counted once queued, so that whoever claims it finds it.
                m_pending.fetch_add(1);
                if (m_watching.load() > 0)
                    return;
                if (m_sleeping.load() > 0)
                {
                    Wake();
                    return;
                }
                std::lock_guard<std::mutex> hold(m_lock);
                if (m_workers.size() < Limit())
                    m_workers.emplace_back([this] { Run(); });
            }

            // Waits until a decoder has marked the job done. The wait is on the pool's count of
            // finished jobs, not on the job, which its batch may free as soon as it sees it done.
            void WaitDone(const TextureLoadBatch::Job& job)
            {
                while (!job.done.load())
                {
                    const unsigned seen = m_finished.load();
                    if (job.done.load())
                        return;
                    m_finished.wait(seen);
                }
            }

            // A queued job, taken so the calling thread decodes it; null when none is queued.
            TextureLoadBatch::Job* TakeQueued() { return Claim() ? Pop() : nullptr; }

            // Decodes a job and marks it done, counted where every waiter looks, whichever thread
            // decodes it.
            void Complete(TextureLoadBatch::Job& job)
            {
                job.Decode();
                job.done.store(true);
                m_finished.fetch_add(1);
                m_finished.notify_all();
            }

            // Decoded pictures no longer needed, for a decoder to free.
            void Discard(std::vector<Image> images, std::vector<std::vector<std::vector<std::uint8_t>>> chains)
            {
                {
                    std::lock_guard<std::mutex> hold(m_lock);
                    for (Image& image : images)
                        m_trashImages.push_back(std::move(image));
                    for (auto& chain : chains)
                        m_trashChains.push_back(std::move(chain));
                }
                m_trash.store(true);
                if (m_watching.load() == 0 && m_sleeping.load() > 0)
                    Wake();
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

            void Wake()
            {
                m_signal.fetch_add(1);
                m_signal.notify_one();
            }

            // One queued job is this thread's to pop; decoders watching do not all go for the lock.
            bool Claim()
            {
                std::size_t pending = m_pending.load();
                while (pending > 0)
                    if (m_pending.compare_exchange_weak(pending, pending - 1))
                        return true;
                return false;
            }

            TextureLoadBatch::Job* Pop()
            {
                std::lock_guard<std::mutex> hold(m_lock);
                TextureLoadBatch::Job* job = m_queue.front();
                m_queue.pop_front();
                return job;
            }

            // Waits for a job, watching before sleeping; null when stopping. A decoder counts
            // itself asleep before it stops watching and looks at the queue once more after, and
            // a push counts its job before it looks for watchers and sleepers, so between them
            // one of the two always sees the other.
            TextureLoadBatch::Job* Take()
            {
                constexpr auto kWatch = std::chrono::microseconds(200);
                m_watching.fetch_add(1);
                for (;;)
                {
                    const auto until = std::chrono::steady_clock::now() + kWatch;
                    for (unsigned turn = 1;; ++turn)
                    {
                        if (m_trash.load(std::memory_order_relaxed))
                            EmptyTrash();
                        if (m_stopping.load())
                        {
                            m_watching.fetch_sub(1);
                            return nullptr;
                        }
                        if (Claim())
                        {
                            m_watching.fetch_sub(1);
                            return Pop();
                        }
                        if (turn % 64 == 0 && std::chrono::steady_clock::now() >= until)
                            break;
                        std::this_thread::yield();
                    }
                    const unsigned seen = m_signal.load();
                    m_sleeping.fetch_add(1);
                    m_watching.fetch_sub(1);
                    if (!m_stopping.load() && m_pending.load() == 0 && !m_trash.load())
                        m_signal.wait(seen);
                    m_watching.fetch_add(1);
                    m_sleeping.fetch_sub(1);
                }
            }

            void EmptyTrash()
            {
                std::vector<Image> images;
                std::vector<std::vector<std::vector<std::uint8_t>>> chains;
                {
                    std::lock_guard<std::mutex> hold(m_lock);
                    images.swap(m_trashImages);
                    chains.swap(m_trashChains);
                    m_trash.store(false);
                }
            }

            void Run()
            {
                while (TextureLoadBatch::Job* job = Take())
                {
                    // More waiting and nobody watching: the next sleeper is woken from here,
                    // not by the thread that asked.
                    if (m_pending.load() > 0 && m_watching.load() == 0 && m_sleeping.load() > 0)
                        Wake();
                    Complete(*job);
                }
            }

            std::mutex m_lock; // the queue's; held for a push or a pop only
            std::deque<TextureLoadBatch::Job*> m_queue;
            std::atomic<std::size_t> m_pending{0}; // queued jobs nobody has claimed
            std::atomic<unsigned> m_watching{0};    // decoders looking for a job
            std::atomic<unsigned> m_sleeping{0};    // decoders asleep on m_signal
            std::atomic<unsigned> m_signal{0};      // moved on to wake sleepers
            std::atomic<unsigned> m_finished{0};    // moved on as each job is done
            std::atomic<bool> m_stopping{false};
            std::vector<std::thread> m_workers;     // under m_lock
            std::vector<Image> m_trashImages;       // under m_lock, as the chains
            std::vector<std::vector<std::vector<std::uint8_t>>> m_trashChains;
            std::atomic<bool> m_trash{false};       // something to free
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
                pool.Complete(*job);
        UploadDone(true);
        if (!m_jobs.empty())
        {
            std::vector<Image> images;
            std::vector<std::vector<std::vector<std::uint8_t>>> chains;
            images.reserve(m_jobs.size());
            chains.reserve(m_jobs.size());
            for (const std::unique_ptr<Job>& job : m_jobs)
            {
                images.push_back(std::move(job->image));
                chains.push_back(std::move(job->chain));
            }
            pool.Discard(std::move(images), std::move(chains));
        }
        m_jobs.clear();
        m_uploaded = 0;
    }

    void TextureLoadBatch::UploadDone(bool wait)
    {
        // In the order the textures were asked for, so that messages come in that order.
        for (; m_uploaded < m_jobs.size(); ++m_uploaded)
        {
            Job& job = *m_jobs[m_uploaded];
            if (!job.done.load())
            {
                if (!wait)
                    return;
                DecodePool::Get().WaitDone(job);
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
        }
    }
}
