#include "fetch/DownLoader.h"

#include "fetch/SynDownObj.h"

#include "common/Handles.h"
#include "common/JsonRead.h"
#include "common/PackQueue.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace {

const int32_t kJobRunTask = 1;

class ZDownLoader : public IDownLoader, public CPackHandle {
public:
    explicit ZDownLoader(const FetchOptions& options) : options_(options) { queue_.Init(this); }

    ~ZDownLoader() override
    {
        {
            std::lock_guard<std::mutex> lock(tasksLock_);
            for (auto& entry : tasks_) {
                if (entry.second.down)
                    entry.second.down->SetCancel();
            }
            tasks_.clear();
        }
        queue_.StopThread();
    }

    void RegisterNotify(ZDownLoadNotify* notify) override
    {
        if (!notify)
            return;
        std::lock_guard<CriticalSection> lock(notifyLock_);
        if (std::find(receivers_.begin(), receivers_.end(), notify) == receivers_.end())
            receivers_.push_back(notify);
    }

    void UnRegisterNotify(ZDownLoadNotify* notify) override
    {
        std::lock_guard<CriticalSection> lock(notifyLock_);
        receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), notify), receivers_.end());
    }

    int DownInfoByGUID(int64_t taskId, DownFileInfo& info) override
    {
        std::lock_guard<std::mutex> lock(tasksLock_);
        auto it = tasks_.find(taskId);
        if (it == tasks_.end())
            return 0;
        info = it->second.info;
        return 1;
    }

    void Delete(int64_t taskId) override
    {
        std::lock_guard<std::mutex> lock(tasksLock_);
        auto it = tasks_.find(taskId);
        if (it == tasks_.end())
            return;
        if (it->second.down)
            it->second.down->SetCancel();
        tasks_.erase(it);
    }

    int64_t AddTask(const std::wstring& url, const std::wstring& localPath) override
    {
        int64_t id = 0;
        {
            std::lock_guard<std::mutex> lock(tasksLock_);
            id = ++lastId_;
            Task& task = tasks_[id];
            task.info.id = id;
            task.info.url = url;
            task.info.localPath = localPath;
        }
        if (!queue_.Post(kJobRunTask, Json::Value(static_cast<Json::Int64>(id)))) {
            std::lock_guard<std::mutex> lock(tasksLock_);
            tasks_.erase(id);
            return 0;
        }
        return id;
    }

    void OnPackMsg(PackItem& item) override
    {
        const std::optional<int64_t> taskId = JsonToInt64(item.data);
        if (item.code != kJobRunTask || !taskId)
            return;
        const int64_t id = *taskId;
        std::shared_ptr<ISynDownObj> down;
        std::wstring url, localPath;
        {
            std::lock_guard<std::mutex> lock(tasksLock_);
            auto it = tasks_.find(id);
            if (it == tasks_.end())
                return;  // deleted while queued
            it->second.down = CreateSynDownObj(options_);
            it->second.info.state = DownTaskState::Running;
            down = it->second.down;
            url = it->second.info.url;
            localPath = it->second.info.localPath;
        }

        Forwarder forwarder(*this, id);
        down->SetDownNotify(nullptr, &forwarder);
        const bool ok = down->DownUrl(url, localPath, 0) == ISynDownObj::errCode::Success;
        down->SetDownNotify(nullptr, nullptr);
        {
            std::lock_guard<std::mutex> lock(tasksLock_);
            auto it = tasks_.find(id);
            if (it != tasks_.end()) {
                it->second.info.state = ok ? DownTaskState::Finished : DownTaskState::Failed;
                it->second.down.reset();
            }
        }
        Broadcast([&](ZDownLoadNotify* r) {
            if (ok)
                r->DownFinished(id);
            else
                r->DownFailed(id);
        });
    }

private:
    struct Task {
        DownFileInfo info;
        std::shared_ptr<ISynDownObj> down;  // while running
    };

    // Hands a running task's progress on under the task's own id; the end of the
    // task is announced by the worker once the file is in place.
    class Forwarder : public ZDownLoadNotify {
    public:
        Forwarder(ZDownLoader& owner, int64_t id) : owner_(owner), id_(id) {}
        void DownProgress(int64_t, unsigned int done, unsigned int total) override
        {
            {
                std::lock_guard<std::mutex> lock(owner_.tasksLock_);
                auto it = owner_.tasks_.find(id_);
                if (it != owner_.tasks_.end()) {
                    it->second.info.done = done;
                    it->second.info.total = total;
                }
            }
            const int64_t id = id_;
            owner_.Broadcast([&](ZDownLoadNotify* r) { r->DownProgress(id, done, total); });
        }

    private:
        ZDownLoader& owner_;
        const int64_t id_;
    };

    // Calls every receiver still registered at the moment of its call. The lock is
    // re-entrant, so a receiver may unregister from inside its notification.
    template <typename Call>
    void Broadcast(Call call)
    {
        std::lock_guard<CriticalSection> lock(notifyLock_);
        const std::vector<ZDownLoadNotify*> snapshot = receivers_;
        for (ZDownLoadNotify* r : snapshot) {
            if (std::find(receivers_.begin(), receivers_.end(), r) != receivers_.end())
                call(r);
        }
    }

    const FetchOptions options_;
    std::mutex tasksLock_;
    std::map<int64_t, Task> tasks_;
    int64_t lastId_ = 0;
    CriticalSection notifyLock_;
    std::vector<ZDownLoadNotify*> receivers_;
    ZPackQueue queue_;
};

}  // namespace

std::unique_ptr<IDownLoader> CreateDownLoader(const FetchOptions& options)
{
    return std::make_unique<ZDownLoader>(options);
}
