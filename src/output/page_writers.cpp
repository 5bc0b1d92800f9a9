#include "output/page_writers.h"

#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "output/page_files.h"
#include "system/threads.h"

namespace {

// Jobs in the order they were put in, linked through PageJob::Next; it takes no memory.
struct JobList {
  PageJob* First = nullptr;
  PageJob* Last = nullptr;

  void Push(PageJob* job) {
    job->Next = nullptr;
    if (Last != nullptr)
      Last->Next = job;
    else
      First = job;
    Last = job;
  }

  PageJob* Pop() {
    PageJob* job = First;
    if (job != nullptr) {
      First = job->Next;
      if (First == nullptr)
        Last = nullptr;
      job->Next = nullptr;
    }
    return job;
  }
};

// What the writers and the builder share, all of it under Lock: the jobs to write, the jobs
// written, and whether the writers are to end once nothing is left to write.
struct Exchange {
  std::mutex Lock;
  std::condition_variable ToWriteAdded;
  std::condition_variable WrittenAdded;
  JobList ToWrite;
  JobList Written;
  bool Ending = false;
  // The jobs in Written, and how many the builder waits for (0 while it does not wait): it is
  // woken once there are that many, and not for each.
  std::size_t WrittenCount = 0;
  std::size_t BuilderWaitsFor = 0;
};

// Writers are woken for jobs a few at a time, not for each: waking a thread costs more than
// writing a usual page, and a writer goes on with the jobs there are before it sleeps.
constexpr std::size_t JobsToWakeFor = 8;

// The keys of a job in flight, by which reads of its file find it.
struct Keys {
  std::string Existing;
  std::string Place;
  std::size_t Blocks = 0;
};

// A writer's stack: writing and comparing a page's file takes little of it.
constexpr std::size_t WriterStackBytes = std::size_t{256} << 10;

// The builder's, but for Shared.
struct Writers {
  Exchange Shared;
  std::vector<Thread> Threads;
  PageWrittenHandler Handler = nullptr;
  // The jobs in flight: handed over, and not handled yet.
  std::size_t PagesInFlight = 0;
  std::size_t BlocksInFlight = 0;
  std::unordered_map<const PageJob*, Keys> InFlight;
  // How many jobs in flight each key stands for.
  std::unordered_map<std::string, int> ByExisting;
  std::unordered_map<std::string, int> ByPlace;
  std::uint64_t Numbered = 0;
  JobList Spare;
  // Jobs handed over since the writers were last woken.
  std::size_t NotWokenFor = 0;
  // How many writers are wanted, and whether they were started yet.
  int Wanted = 0;
  bool Tried = false;
};

Writers& TheWriters() {
  static Writers writers;
  return writers;
}

std::size_t BlocksOf(const PageBytes& bytes) {
  std::size_t blocks = 0;
  for (const PageBlock* block = bytes.First; block != nullptr; block = block->Next)
    ++blocks;
  return blocks;
}

// A writer's work, on its own thread: it takes no memory and touches nothing but the job.
void WritePage(PageJob& job) {
  if (job.Recording)
    job.Content = DigestPageContent(job.Bytes);
  FileStatus look;
  if (job.Compare && job.Known && LookAtFile(job.Path.c_str(), look) &&
      SameLook(look, job.KnownLook))
    job.Written = SameContent(job.Content, job.KnownContent) ||
                  WriteWhole(job.Path.c_str(), job.Bytes, job.Way);
  else
    job.Written = (job.Compare && FileHolds(job.Path.c_str(), job.Bytes, job.Room->Bytes)) ||
                  WriteWhole(job.Path.c_str(), job.Bytes, job.Way);
  if (job.Written && job.Digesting)
    DigestPage(job.Stored, job.Bytes);
  if (job.Written && (job.Digesting || job.Recording))
    job.Looked = LookAtWrittenPage(job.Path.c_str(), job.Look);
}

void Work(void* exchange) {
  Exchange& shared = *static_cast<Exchange*>(exchange);
  std::unique_lock<std::mutex> lock(shared.Lock);
  for (;;) {
    shared.ToWriteAdded.wait(lock, [&shared] { return shared.ToWrite.First || shared.Ending; });
    PageJob* job = shared.ToWrite.Pop();
    if (job == nullptr)
      return;
    lock.unlock();
    WritePage(*job);
    lock.lock();
    shared.Written.Push(job);
    if (++shared.WrittenCount == shared.BuilderWaitsFor)
      shared.WrittenAdded.notify_one();
  }
}

// Wakes the writers for the jobs handed over since they were last woken.
void WakeWriters(Writers& writers) {
  if (writers.NotWokenFor == 0)
    return;
  writers.NotWokenFor = 0;
  writers.Shared.ToWriteAdded.notify_all();
}

void Count(std::unordered_map<std::string, int>& keys, const std::string& key, int change) {
  if (key.empty())
    return;
  auto found = keys.find(key);
  if (change > 0) {
    if (found == keys.end())
      keys.emplace(key, change);
    else
      found->second += change;
  } else if (found != keys.end() && (found->second += change) == 0) {
    keys.erase(found);
  }
}

// Handles the jobs written; waits first until at least `wanted` are. Handling takes no memory.
void Collect(Writers& writers, std::size_t wanted) {
  PageJob* written;
  if (wanted > 0)
    WakeWriters(writers);
  {
    std::unique_lock<std::mutex> lock(writers.Shared.Lock);
    Exchange& shared = writers.Shared;
    if (shared.WrittenCount < wanted) {
      shared.BuilderWaitsFor = wanted;
      shared.WrittenAdded.wait(lock, [&shared, wanted] { return shared.WrittenCount >= wanted; });
      shared.BuilderWaitsFor = 0;
    }
    written = shared.Written.First;
    shared.Written = JobList();
    shared.WrittenCount = 0;
  }
  while (written != nullptr) {
    PageJob* job = written;
    written = job->Next;
    job->Next = nullptr;
    auto keys = writers.InFlight.find(job);
    Count(writers.ByExisting, keys->second.Existing, -1);
    Count(writers.ByPlace, keys->second.Place, -1);
    writers.BlocksInFlight -= keys->second.Blocks;
    writers.InFlight.erase(keys);
    --writers.PagesInFlight;
    writers.Handler(*job);
  }
}

// Whether a job in flight may reach the file `identity` tells.
bool Reaches(const Writers& writers, const FileIdentity& identity) {
  if (writers.PagesInFlight == 0)
    return false;
  std::string existing = ExistingKey(identity);
  std::string place = PlaceKey(identity);
  if (existing.empty() && place.empty())
    return true;
  return (!existing.empty() && writers.ByExisting.count(existing) > 0) ||
         (!place.empty() && writers.ByPlace.count(place) > 0);
}

}  // namespace

void StartPageWriters(int threads, PageWrittenHandler written) {
  Writers& writers = TheWriters();
  writers.Handler = written;
  if (!writers.Threads.empty())
    return;
  writers.Wanted = threads;
  writers.Tried = false;
}

bool PageWritersRunning() {
  return !TheWriters().Threads.empty();
}

bool PageWritersReady() {
  Writers& writers = TheWriters();
  if (writers.Tried || writers.Wanted < 2)
    return !writers.Threads.empty();
  writers.Tried = true;
  // A thread that cannot be had leaves the pages to the others, or to the builder when none
  // could be had.
  writers.Threads.reserve(static_cast<std::size_t>(writers.Wanted));
  for (int i = 0; i != writers.Wanted; ++i) {
    Thread thread;
    if (!StartThread(thread, Work, &writers.Shared, WriterStackBytes))
      break;
    writers.Threads.push_back(thread);
  }
  return !writers.Threads.empty();
}

void StopPageWriters() {
  Writers& writers = TheWriters();
  writers.Wanted = 0;
  writers.Tried = false;
  if (writers.Threads.empty())
    return;
  WaitForAllWrites();
  {
    std::lock_guard<std::mutex> lock(writers.Shared.Lock);
    writers.Shared.Ending = true;
  }
  writers.Shared.ToWriteAdded.notify_all();
  for (Thread& thread : writers.Threads)
    JoinThread(thread);
  writers.Threads.clear();
  writers.Shared.Ending = false;
}

void HandOver(PageJob* job) {
  Writers& writers = TheWriters();
  // Two writes of one file must reach it in the order of their pages.
  WaitForWritesTo(job->Identity);
  Keys keys;
  keys.Existing = ExistingKey(job->Identity);
  keys.Place = PlaceKey(job->Identity);
  keys.Blocks = BlocksOf(job->Bytes) + (job->Room != nullptr ? 1 : 0);
  // At a bound, the builder waits until half the pages in flight are written, rather than one,
  // so that it is woken once for many pages.
  if (writers.PagesInFlight > 0 &&
      (writers.PagesInFlight >= MaxPagesInFlight ||
       (writers.BlocksInFlight + keys.Blocks) * PageBlockBytes > MaxBytesInFlight))
    Collect(writers, writers.PagesInFlight - writers.PagesInFlight / 2);
  // What takes memory comes first, and is undone when memory runs out: the job is then not in
  // flight, and stays its caller's.
  const Keys& kept = writers.InFlight.emplace(job, std::move(keys)).first->second;
  try {
    Count(writers.ByExisting, kept.Existing, 1);
    try {
      Count(writers.ByPlace, kept.Place, 1);
    } catch (...) {
      Count(writers.ByExisting, kept.Existing, -1);
      throw;
    }
  } catch (...) {
    writers.InFlight.erase(job);
    throw;
  }
  writers.BlocksInFlight += kept.Blocks;
  ++writers.PagesInFlight;
  {
    std::lock_guard<std::mutex> lock(writers.Shared.Lock);
    writers.Shared.ToWrite.Push(job);
  }
  if (++writers.NotWokenFor >= JobsToWakeFor)
    WakeWriters(writers);
}

bool WaitForWritesTo(const FileIdentity& identity) {
  Writers& writers = TheWriters();
  bool waited = false;
  while (Reaches(writers, identity)) {
    Collect(writers, 1);
    waited = true;
  }
  return waited;
}

void WaitForAllWrites() {
  Writers& writers = TheWriters();
  while (writers.PagesInFlight > 0)
    Collect(writers, writers.PagesInFlight);
}

void CollectWrites() {
  Writers& writers = TheWriters();
  if (writers.PagesInFlight > 0)
    Collect(writers, 0);
}

bool AnyPageInFlight() {
  return TheWriters().PagesInFlight > 0;
}

void WakePageWriters() {
  WakeWriters(TheWriters());
}

PageJob* NewPageJob() {
  Writers& writers = TheWriters();
  PageJob* job = writers.Spare.Pop();
  if (job == nullptr)
    job = new PageJob();
  job->Number = ++writers.Numbered;
  return job;
}

void RecyclePageJob(PageJob* job) {
  job->Path.clear();
  job->Bytes = PageBytes();
  job->Compare = false;
  job->Room = nullptr;
  job->Digesting = false;
  job->Way = PageWrite::InPlace;
  job->Recording = false;
  job->Known = false;
  job->KnownLook = FileStatus();
  job->KnownContent = ContentDigest();
  job->Written = false;
  job->Stored = Digest();
  job->Content = ContentDigest();
  job->Unit = 0;
  job->Looked = false;
  job->Look = FileStatus();
  job->Identity = FileIdentity();
  job->Spoiled = false;
  TheWriters().Spare.Push(job);
}
