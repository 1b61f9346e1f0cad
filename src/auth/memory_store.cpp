/*
 * Keeps texts in maps keyed by the pair of service and user, guarded by one mutex. A store and the
 * entries it opens hold the same State through shared pointers, so an entry stays usable after its
 * store is gone and sees texts put in later. Entry operations ask fault_for first, under the lock,
 * so an injected failure leaves texts and counters untouched; put and peek skip that step.
 */
#include "auth/memory_store.h"

#include <condition_variable>

namespace zemlo::auth {

using Key = std::pair<std::string, std::string>;

struct MemoryCredentialStore::State {
    std::mutex mu;
    std::map<Key, std::string> texts;
    std::map<Key, int> writes;
    std::map<Key, int> reads;
    std::condition_variable read;
    std::vector<Fault> faults;

    // The injected failure for this call, if any; counts the call against the fault.
    std::optional<StoreError> fault_for(Op op, const std::string& user) {
        // The caller holds mu. Faults are tried in the order of injection: with skip 1 and times
        // 2, the first matching call passes, the next two fail and later ones pass. A used-up
        // fault stays in the list with times 0.
        for (auto& f : faults) {
            if (f.op != op || (!f.user.empty() && f.user != user) || f.times == 0) continue;
            // A fault that is still skipping lets those after it see the same call, so one call
            // can lower several skip counts.
            if (f.skip > 0) {
                --f.skip;
                continue;
            }
            // A negative count is never lowered, so such a fault lasts until clear_faults.
            if (f.times > 0) --f.times;
            return f.error;
        }
        return std::nullopt;
    }
};

namespace {

class MemoryEntry final : public CredentialEntry {
public:
    MemoryEntry(std::shared_ptr<MemoryCredentialStore::State> state, Key key)
        : state_(std::move(state)), key_(std::move(key)) {}

    StoreResult<std::string> get() override {
        std::lock_guard lk(state_->mu);
        if (auto f = state_->fault_for(MemoryCredentialStore::Op::Get, key_.second)) return *f;
        auto it = state_->texts.find(key_);
        if (it == state_->texts.end()) return StoreError{StoreFailure::NoEntry, "no entry"};
        // A missing entry has returned by now, so it does not count as a read.
        ++state_->reads[key_];
        // Waiters may be after other names or counts, so all are woken to check their own
        // condition.
        state_->read.notify_all();
        return it->second;
    }

    StoreResult<void> set(std::string_view text) override {
        std::lock_guard lk(state_->mu);
        if (auto f = state_->fault_for(MemoryCredentialStore::Op::Set, key_.second)) return *f;
        state_->texts[key_] = std::string(text);
        // Counts replacements as well as first writes; put leaves it alone, and so does remove.
        ++state_->writes[key_];
        return {};
    }

    StoreResult<void> remove() override {
        std::lock_guard lk(state_->mu);
        if (auto f = state_->fault_for(MemoryCredentialStore::Op::Remove, key_.second)) return *f;
        if (state_->texts.erase(key_) == 0) return StoreError{StoreFailure::NoEntry, "no entry"};
        return {};
    }

private:
    std::shared_ptr<MemoryCredentialStore::State> state_;
    Key key_;
};

Key key_of(std::string_view service, std::string_view user) {
    return {std::string(service), std::string(user)};
}

}  // namespace

MemoryCredentialStore::MemoryCredentialStore() : state_(std::make_shared<State>()) {}

StoreResult<std::unique_ptr<CredentialEntry>> MemoryCredentialStore::open(std::string_view service,
                                                                          std::string_view user) {
    std::lock_guard lk(state_->mu);
    if (auto f = state_->fault_for(Op::Open, std::string(user))) return *f;
    // Opening does not look for a text: NoEntry comes up only in get or remove.
    return std::unique_ptr<CredentialEntry>(
        std::make_unique<MemoryEntry>(state_, key_of(service, user)));
}

void MemoryCredentialStore::inject(Fault fault) {
    std::lock_guard lk(state_->mu);
    state_->faults.push_back(std::move(fault));
}

void MemoryCredentialStore::clear_faults() {
    std::lock_guard lk(state_->mu);
    state_->faults.clear();
}

void MemoryCredentialStore::put(std::string_view service, std::string_view user, std::string text) {
    std::lock_guard lk(state_->mu);
    state_->texts[key_of(service, user)] = std::move(text);
}

std::optional<std::string> MemoryCredentialStore::peek(std::string_view service,
                                                       std::string_view user) const {
    std::lock_guard lk(state_->mu);
    auto it = state_->texts.find(key_of(service, user));
    if (it == state_->texts.end()) return std::nullopt;
    return it->second;
}

int MemoryCredentialStore::writes(std::string_view service, std::string_view user) const {
    std::lock_guard lk(state_->mu);
    auto it = state_->writes.find(key_of(service, user));
    return it == state_->writes.end() ? 0 : it->second;
}

int MemoryCredentialStore::reads(std::string_view service, std::string_view user) const {
    std::lock_guard lk(state_->mu);
    auto it = state_->reads.find(key_of(service, user));
    return it == state_->reads.end() ? 0 : it->second;
}

bool MemoryCredentialStore::wait_for_reads(std::string_view service, std::string_view user,
                                           int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lk(state_->mu);
    const Key key = key_of(service, user);
    // The condition is checked with the mutex held and before any sleep, so a count already
    // reached returns at once. Indexing gives names not read so far a count of 0.
    return state_->read.wait_for(lk, timeout, [&] { return state_->reads[key] >= count; });
}

}  // namespace zemlo::auth
