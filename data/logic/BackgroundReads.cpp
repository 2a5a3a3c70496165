#include "data/logic/BackgroundReads.h"

BackgroundReads::BackgroundReads(QObject *receiver) : m_receiver(receiver) {}

BackgroundReads::~BackgroundReads()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    ++m_generation; // the running read stops at its next check
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

quint64 BackgroundReads::Post(std::function<void(const Request &)> job)
{
    const quint64 generation = ++m_generation;
    m_posted = generation;
    {
        std::lock_guard lock(m_mutex);
        // Requests superseded before they started are dropped (on the thread).
        std::erase_if(m_jobs, [](const auto &job) { return job.first != 0; });
        m_jobs.emplace_back(generation, std::move(job));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Loop(); });
    }
    m_wake.notify_all();
    return generation;
}

void BackgroundReads::WhenIdle(std::function<void()> then)
{
    if (Busy())
        m_whenIdle.push_back(std::move(then));
    else
        then();
}

void BackgroundReads::RunWhenIdle()
{
    for (const auto &then : std::exchange(m_whenIdle, {}))
        then();
}

void BackgroundReads::Drop(std::shared_ptr<void> p)
{
    if (!p || p.use_count() > 1)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_stop || !m_thread.joinable())
            return;
        // Generation 0 never runs; the job is only destroyed, on the thread.
        m_jobs.emplace_back(0, [p = std::move(p)](const Request &) {});
    }
    m_wake.notify_all();
}

void BackgroundReads::Loop()
{
    for (;;) {
        std::pair<quint64, std::function<void(const Request &)>> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        const Request request(this, job.first);
        try {
            if (!request.Cancelled())
                job.second(request);
        } catch (...) {
            // A read hands its failures over in its result; anything else
            // ends this request without a result, never the program.
        }
        job.second = nullptr; // what it captured goes here, not on the owner's thread
    }
}
