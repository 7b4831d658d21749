/*
 * Runs each dependency check on a thread of its own and keeps logged events in memory as well as
 * in the event record. A check gets its status, folder and generation when it starts, waits while
 * checks are held, then reports from its thread. One mutex guards the shared state and is let go
 * before a completion is called or a thread joined. Reset, which the destructor also uses, raises
 * the generation to retire checks that are still waiting.
 */
#include "services/analytics/cloud_analytics.h"

#include <utility>

#include <nlohmann/json.hpp>

namespace services {

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

CloudAnalytics::~CloudAnalytics() { Reset(); }

void CloudAnalytics::CheckAndFixDependenciesAsync(CheckDone done) {
  events_.Record("cloud", "CheckAndFixDependencies", nullptr);
  std::string folder = events_.dataFolder();  // the worker must not reach into the engine
  std::lock_guard lock(mutex_);
  ++checksStarted_;
  // The status is copied now, so a later SetDependencyStatus does not change a check already
  // started, even a held one.
  workers_.emplace_back(&CloudAnalytics::RunCheck, this, std::move(done), status_, std::move(folder), generation_);
}

void CloudAnalytics::RunCheck(const CheckDone& done, DependencyStatus status, const std::string& dataFolder,
                              uint64_t generation) {
  {
    std::unique_lock lock(mutex_);
    // The generation is part of the condition so that a retired check wakes up even if checks are
    // held again straight after Reset.
    released_.wait(lock, [&] { return !hold_ || generation != generation_; });
    // A retired check leaves uncounted, unrecorded and without calling `done`. One already past
    // this point still calls it, and Reset waits for that.
    if (generation != generation_) return;
    ++checksCompleted_;
  }
  RecordServiceEventIn(dataFolder, {}, "cloud", "DependencyCheckCompleted",
                       {{"status", DependencyStatusName(status)}});
  if (done) done(status);
}

void CloudAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                              const std::string& parameterValue) {
  {
    std::lock_guard lock(mutex_);
    received_.push_back({name, parameterName, parameterValue, events_.Stamp()});
  }
  events_.Record("cloud", "LogEvent", {{"name", name}, {"params", {{parameterName, parameterValue}}}});
}

void CloudAnalytics::SetDependencyStatus(DependencyStatus status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

void CloudAnalytics::HoldChecks() {
  std::lock_guard lock(mutex_);
  hold_ = true;
}

void CloudAnalytics::ReleaseChecks() {
  {
    std::lock_guard lock(mutex_);
    hold_ = false;
  }
  released_.notify_all();
}

// Moves the threads out so that they are joined without the lock; RunCheck needs the same mutex,
// and joining under it would deadlock.
std::vector<std::thread> CloudAnalytics::TakeWorkers() {
  std::lock_guard lock(mutex_);
  return std::exchange(workers_, {});
}

void CloudAnalytics::WaitForChecks() {
  for (std::thread& worker : TakeWorkers()) worker.join();
}

int CloudAnalytics::checksStarted() const {
  std::lock_guard lock(mutex_);
  return checksStarted_;
}

int CloudAnalytics::checksCompleted() const {
  std::lock_guard lock(mutex_);
  return checksCompleted_;
}

std::vector<CloudAnalytics::Event> CloudAnalytics::events() const {
  std::lock_guard lock(mutex_);
  return received_;
}

// The order matters: retire and wake the checks, join them, and only then clear. Clearing first
// would let a check still finishing raise checksCompleted_ again afterwards.
void CloudAnalytics::Reset() {
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    hold_ = false;
  }
  released_.notify_all();
  WaitForChecks();
  std::lock_guard lock(mutex_);
  status_ = DependencyStatus::Available;
  checksStarted_ = 0;
  checksCompleted_ = 0;
  received_.clear();
}

}  // namespace services
