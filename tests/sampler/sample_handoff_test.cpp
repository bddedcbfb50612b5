// The hand-off ring between a chain and its writer's thread, under load from both sides. The
// tsan preset runs these under ThreadSanitizer, which sees any slot read before its put is
// published or written again before its take.
#include "sampler/sample_handoff.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace mvrcg {
namespace {

// A slot with storage of its own, so that a torn or stale copy shows in its words.
struct Item {
  std::uint64_t number = 0;
  std::vector<std::uint64_t> words = std::vector<std::uint64_t>(16);
};

void fillItem(Item& item, std::uint64_t number) {
  item.number = number;
  for (std::size_t k = 0; k < item.words.size(); ++k) item.words[k] = number * 31 + k;
}

// Pauses one side every `every` items (0: never) for `pause`, so that the other side finds
// the ring full or empty and has to wait.
struct Pacing {
  std::uint64_t every = 0;
  std::chrono::microseconds pause{0};

  void at(std::uint64_t number) const {
    if (every != 0 && number % every == every - 1) std::this_thread::sleep_for(pause);
  }
};

// Checks that the items come in the order put and whole; throws at item `failAt`.
struct CheckingWriter {
  Pacing pacing;
  std::uint64_t failAt = UINT64_MAX;
  std::uint64_t written = 0;
  std::uint64_t outOfOrder = 0;
  std::uint64_t torn = 0;
  int abandoned = 0;

  void write(const Item& item) {
    if (item.number != written) ++outOfOrder;
    for (std::size_t k = 0; k < item.words.size(); ++k)
      if (item.words[k] != item.number * 31 + k) ++torn;
    if (item.number == failAt) throw std::runtime_error("write " + std::to_string(failAt));
    ++written;
    pacing.at(item.number);
  }
  void abandon() { ++abandoned; }
};

using Handoff = SampleHandoff<Item, CheckingWriter>;

void putItems(Handoff& handoff, std::uint64_t count, const Pacing& pacing) {
  for (std::uint64_t number = 0; number < count; ++number) {
    handoff.put([&](Item& item) { fillItem(item, number); });
    pacing.at(number);
  }
}

TEST(SampleHandoffTest, EveryItemArrivesWholeAndInOrderWhicheverSideIsSlower) {
  constexpr std::uint64_t RINGS = 40;  // every slot reused this often
  const struct {
    const char* label;
    Pacing producer;
    Pacing writer;
  } cases[] = {
      {"both sides at full speed", {}, {}},
      {"slow writer: the ring fills and the producer waits",
       {},
       {500, std::chrono::microseconds(300)}},
      {"slow producer: the ring empties and the writer waits",
       {300, std::chrono::microseconds(500)},
       {}},
      {"both pause now and then",
       {700, std::chrono::microseconds(200)},
       {900, std::chrono::microseconds(200)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CheckingWriter writer{c.writer};
    const std::uint64_t count = RINGS * Handoff::SLOTS + 17;
    {
      Handoff handoff(Item{}, writer);
      putItems(handoff, count, c.producer);
      handoff.close();
    }
    EXPECT_EQ(writer.written, count);
    EXPECT_EQ(writer.outOfOrder, 0u);
    EXPECT_EQ(writer.torn, 0u);
    EXPECT_EQ(writer.abandoned, 0);
  }
}

TEST(SampleHandoffTest, AFailedWriteIsThrownByCloseAndTheRestIsDroppedWithoutBlocking) {
  const struct {
    const char* label;
    std::uint64_t failAt;
    std::uint64_t count;
  } cases[] = {
      {"first item", 0, 3 * Handoff::SLOTS},
      {"within the first ring", 100, 5 * Handoff::SLOTS},
      {"after several rings", 4 * Handoff::SLOTS + 3, 9 * Handoff::SLOTS},
      {"last item", 2 * Handoff::SLOTS - 1, 2 * Handoff::SLOTS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CheckingWriter writer;
    writer.failAt = c.failAt;
    Handoff handoff(Item{}, writer);
    // Far more items after the failure than the ring holds: each is taken and dropped.
    putItems(handoff, c.count, {});
    try {
      handoff.close();
      ADD_FAILURE() << "close() did not throw";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "write " + std::to_string(c.failAt));
    }
    EXPECT_EQ(writer.written, c.failAt);
    EXPECT_EQ(writer.abandoned, 1);
    EXPECT_EQ(writer.outOfOrder, 0u);
  }
}

TEST(SampleHandoffTest, EndsWithoutItemsAndWritesWhatIsPutBeforeItIsDestroyed) {
  const std::uint64_t counts[] = {0, 1, Handoff::SLOTS / 2, Handoff::SLOTS, Handoff::SLOTS + 1};
  for (const std::uint64_t count : counts) {
    SCOPED_TRACE("items put: " + std::to_string(count));
    CheckingWriter closed;
    {
      Handoff handoff(Item{}, closed);
      putItems(handoff, count, {});
      handoff.close();
    }
    EXPECT_EQ(closed.written, count);
    // Left without close(), as when the chain's thread unwinds: the writer still takes all.
    CheckingWriter destroyed;
    {
      Handoff handoff(Item{}, destroyed);
      putItems(handoff, count, {});
    }
    EXPECT_EQ(destroyed.written, count);
    EXPECT_EQ(destroyed.outOfOrder + destroyed.torn, 0u);
  }
}

}  // namespace
}  // namespace mvrcg
