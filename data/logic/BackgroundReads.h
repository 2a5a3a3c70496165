// Database reads off the window's thread. One thread per owner runs the
// requests one at a time, each on a connection it opens itself. Every
// request gets the next generation; a newer request supersedes the older
// ones: one still waiting is dropped, the running one is told to stop (its
// statements end with SQLITE_INTERRUPT), and only the newest request's
// result is ever handed back, on the owner's thread.
#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class BackgroundReads
{
public:
    // `receiver` is the object whose thread the results are delivered on;
    // it must outlive this (make this a member of it).
    explicit BackgroundReads(QObject *receiver);
    // Stops the running request and waits for the thread.
    ~BackgroundReads();
    BackgroundReads(const BackgroundReads &) = delete;
    BackgroundReads &operator=(const BackgroundReads &) = delete;

    // What a read sees of its request.
    class Request
    {
    public:
        // True once a newer request was made (or the owner is going away).
        bool Cancelled() const { return m_reads->m_generation.load() != m_generation; }
        std::function<bool()> CancelCheck() const
        {
            return [this] { return Cancelled(); };
        }
        quint64 Generation() const { return m_generation; }

    private:
        friend class BackgroundReads;
        Request(const BackgroundReads *reads, quint64 generation)
            : m_reads(reads), m_generation(generation)
        {
        }
        const BackgroundReads *m_reads;
        quint64 m_generation;
    };

    // Runs `read` on the thread; then, on the receiver's thread, `deliver`
    // with its result unless a newer request was made meanwhile. Returns the
    // request's generation.
    template <typename Result>
    quint64 Start(std::function<Result(const Request &)> read,
                  std::function<void(Result &)> deliver)
    {
        return Post(
            [this, read = std::move(read), deliver = std::move(deliver)](const Request &request) {
                auto result = std::make_shared<Result>(read(request));
                if (request.Cancelled())
                    return;
                const quint64 generation = request.Generation();
                QMetaObject::invokeMethod(
                    m_receiver,
                    [this, generation, result, deliver]() mutable {
                        if (generation != m_generation.load()) {
                            Drop(std::move(result)); // stale: a newer request is on its way
                            return;
                        }
                        m_delivered = generation;
                        deliver(*result);
                        Drop(std::move(result));
                        RunWhenIdle();
                    },
                    Qt::QueuedConnection);
            });
    }

    // Runs `then` on the receiver's thread now when no request is on its way,
    // else right after the newest one's result was handed over.
    void WhenIdle(std::function<void()> then);

    // True while the newest request has not been delivered (or dropped).
    bool Busy() const { return m_posted == m_generation.load() && m_delivered != m_posted; }

private:
    quint64 Post(std::function<void(const Request &)> job);
    // Lets the thread free what `p` holds (a large stale result).
    void Drop(std::shared_ptr<void> p);
    void Loop();
    void RunWhenIdle();

    QObject *m_receiver;
    std::atomic<quint64> m_generation{0};
    quint64 m_posted = 0;    // generation of the newest request started
    quint64 m_delivered = 0; // generation of the last result handed back
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<quint64, std::function<void(const Request &)>>> m_jobs;
    bool m_stop = false;
    std::vector<std::function<void()>> m_whenIdle;
    std::thread m_thread;
};
