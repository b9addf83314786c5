#include "platform/Containers.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace cfp {
namespace {

using StepFunction = ComparisonStep (*)(ComparisonFrame&, std::optional<bool>, ComparisonQuestion&);

StepFunction StepOf(const Object* container) {
  return container->typeID == kArrayTypeID ? StepArrayComparison : StepDictionaryComparison;
}

// Two elements that are containers of one type and compare with CFEqual: their comparison is
// taken over here instead of going through CFEqual, which would start one of its own a level
// deeper on the machine stack.
bool BothContainers(const ComparisonQuestion& question) {
  if (question.equal != &CFEqual || question.a == nullptr || question.b == nullptr) return false;
  const CFTypeID type = AsObject(question.a)->typeID;
  return type == AsObject(question.b)->typeID &&
         (type == kArrayTypeID || type == kDictionaryTypeID);
}

// Where each pair of a deep comparison was opened, in one table of open addressing (no
// allocation per entry). A closed comparison's entry stays behind: a pair is open only while the
// frame at its recorded place still holds it, and opening it again records the new place.
class OpenedPlaces {
 public:
  void Record(const Object* left, const Object* right, size_t place) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    Slot& slot = SlotOf(left, right);
    if (slot.left == nullptr) ++used_;
    slot = Slot{left, right, place};
  }

  // The place recorded for the pair, or none.
  std::optional<size_t> PlaceOf(const Object* left, const Object* right) const {
    if (slots_.empty()) return std::nullopt;
    const Slot& slot = const_cast<OpenedPlaces*>(this)->SlotOf(left, right);
    if (slot.left == nullptr) return std::nullopt;
    return slot.place;
  }

 private:
  struct Slot {
    const Object* left = nullptr;  // nullptr: empty
    const Object* right = nullptr;
    size_t place = 0;
  };

  // Mixes both addresses through every bit: objects made one after another lie at regular
  // steps, which a plain combination would map onto few slots.
  static uint64_t Hash(const Object* left, const Object* right) {
    uint64_t hash = reinterpret_cast<uintptr_t>(left) * 0x9E3779B97F4A7C15ULL +
                    reinterpret_cast<uintptr_t>(right);
    hash = (hash ^ (hash >> 31)) * 0xBF58476D1CE4E5B9ULL;
    return hash ^ (hash >> 29);
  }

  // The pair's slot, or the empty one where it would go.
  Slot& SlotOf(const Object* left, const Object* right) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(left, right) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.left == nullptr || (slot.left == left && slot.right == right)) return slot;
    }
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    for (const Slot& slot : old) {
      if (slot.left != nullptr) SlotOf(slot.left, slot.right) = slot;
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

// The comparisons under way, the first one outermost. The first is kept apart so that comparing
// containers without nested ones allocates nothing. Whether a pair is under way is seen by a
// look along the first few, and through the table of places past them: a short nest stays cheap,
// a deep one takes no quadratic time.
class OpenComparisons {
 public:
  OpenComparisons(const Object* a, const Object* b) : first_{a, b} {}

  ComparisonFrame& Innermost() { return deeper_.empty() ? first_ : deeper_.back(); }

  bool IsOpen(const Object* a, const Object* b) const {
    if (first_.left == a && first_.right == b) return true;
    const size_t looked = std::min(deeper_.size(), kLookedAlong);
    for (size_t i = 0; i < looked; ++i) {
      if (deeper_[i].left == a && deeper_[i].right == b) return true;
    }
    const std::optional<size_t> place = farther_.PlaceOf(a, b);
    return place && *place < deeper_.size() && deeper_[*place].left == a &&
           deeper_[*place].right == b;
  }

  void Open(const Object* a, const Object* b) {
    if (deeper_.size() >= kLookedAlong) farther_.Record(a, b, deeper_.size());
    deeper_.push_back(ComparisonFrame{a, b});
  }

  // Closes the innermost; false when that was the first.
  bool Close() {
    if (deeper_.empty()) return false;
    deeper_.pop_back();
    return true;
  }

 private:
  static constexpr size_t kLookedAlong = 16;

  ComparisonFrame first_;
  std::vector<ComparisonFrame> deeper_;
  OpenedPlaces farther_;
};

}  // namespace

const void* RetainObject(CFAllocatorRef, const void* value) { return CFRetain(value); }

void ReleaseObject(CFAllocatorRef, const void* value) { CFRelease(value); }

bool ContainersEqual(const Object* a, const Object* b) {
  OpenComparisons open(a, b);
  std::optional<bool> answer;  // to the innermost's last question; none before its first step
  for (;;) {
    ComparisonFrame& frame = open.Innermost();
    ComparisonQuestion question;
    const ComparisonStep step = StepOf(frame.left)(frame, answer, question);
    if (step != ComparisonStep::kAsk) {
      answer = step == ComparisonStep::kEqual;
      if (!open.Close()) return *answer;
      continue;
    }
    if (!BothContainers(question)) {
      answer = question.equal(question.a, question.b) != 0;
    } else if (question.a == question.b ||
               open.IsOpen(AsObject(question.a), AsObject(question.b))) {
      answer = question.a == question.b;
    } else {
      open.Open(AsObject(question.a), AsObject(question.b));
      answer.reset();
    }
  }
}

std::u16string DescribeContainer(const char* name, const void* address, bool isMutable,
                                 size_t count) {
  // Built by appending: GCC 12 warns falsely about "literal" + std::u16string&&.
  std::u16string text(u"<");
  text += Widen(name);
  text += u" ";
  text += AddressText(address);
  text += u">{type = ";
  text += isMutable ? u"mutable" : u"immutable";
  text += u", count = ";
  text += Widen(std::to_string(count));
  text += u"}";
  return text;
}

}  // namespace cfp
