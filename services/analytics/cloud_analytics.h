// Stand-in for the cloud analytics service: an asynchronous check of its
// dependencies, then named events with one text parameter.
//
// Threads, as on the phone: CheckAndFixDependenciesAsync returns at once and
// the check completes on a worker thread of its own, which calls the
// completion there. Everything else is main-thread only.
//
// For tests: the status the checks report is settable, checks can be held
// on their workers until released (so a test decides when one completes),
// and WaitForChecks joins every worker, which also orders the worker's writes
// before whatever the test reads next.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/common/service_events.h"

namespace services {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableMissing,
  UnavailableUpdateRequired,
  UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

class CloudAnalytics {
 public:
  using CheckDone = std::function<void(DependencyStatus)>;  // runs on the check's worker thread

  struct Event {
    std::string name;
    std::string parameterName;
    std::string parameterValue;
    FrameStamp at;
  };

  explicit CloudAnalytics(const ServiceEvents& events) : events_(events) {}
  // Releases and joins every check (a completion not yet begun is never
  // called).
  ~CloudAnalytics();
  CloudAnalytics(const CloudAnalytics&) = delete;
  CloudAnalytics& operator=(const CloudAnalytics&) = delete;

  // Main thread. Starts a check on a worker thread and returns; `done` is
  // called on that worker with the status.
  void CheckAndFixDependenciesAsync(CheckDone done);
  void LogEvent(const std::string& name, const std::string& parameterName, const std::string& parameterValue);

  // What later checks report (Available unless told otherwise).
  void SetDependencyStatus(DependencyStatus status);
  // Held checks wait on their workers until released.
  void HoldChecks();
  void ReleaseChecks();
  // Joins the workers of every check started so far. Release held checks first.
  void WaitForChecks();

  int checksStarted() const;
  int checksCompleted() const;
  std::vector<Event> events() const;

  // Tests: releases and joins every check (a completion not yet begun is
  // never called) and forgets everything.
  void Reset();

 private:
  void RunCheck(const CheckDone& done, DependencyStatus status, const std::string& dataFolder, uint64_t generation);
  std::vector<std::thread> TakeWorkers();

  const ServiceEvents& events_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  DependencyStatus status_ = DependencyStatus::Available;
  bool hold_ = false;
  uint64_t generation_ = 0;  // raised by Reset: older checks complete without a call
  int checksStarted_ = 0;
  int checksCompleted_ = 0;
  std::vector<Event> received_;
  std::vector<std::thread> workers_;
};

}  // namespace services
