#pragma once

// An owning, append-only array of separately allocated members. Members never move: a
// pointer to one stays valid until DelAll or the array's destruction. `Members` holds the
// members in order of addition followed by a null slot.
template <typename T>
class SArray {
 public:
  // Number of members.
  int MemberCount;
  // The members, then a null pointer; never null.
  T** Members;

  SArray() : MemberCount(0), Members(new T*[1]()) {}
  // An array of `count` members, the one at each index given by `make(index)`, allocated with
  // new; the pointer array is made once, as large as adding them one by one would leave it.
  // Should making one fail, the members made so far are destroyed and the failure goes on.
  template <typename Make>
  SArray(int count, Make make) : MemberCount(0), Members(new T*[SlotsFor(count)]) {
    try {
      for (; MemberCount < count; ++MemberCount)
        Members[MemberCount] = make(MemberCount);
    } catch (...) {
      for (int i = 0; i < MemberCount; ++i)
        delete Members[i];
      delete[] Members;
      throw;
    }
    Members[count] = nullptr;
  }
  SArray(const SArray&) = delete;
  SArray& operator=(const SArray&) = delete;
  // Destroys every member in order, then the pointer array: what DelAll does, without the
  // fresh array that DelAll makes for an array that lives on.
  ~SArray() {
    for (int i = 0; i < MemberCount; ++i)
      delete Members[i];
    delete[] Members;
  }

  // Appends a default-constructed member and returns it.
  T* AddMember() {
    return AddMade([] { return new T(); });
  }

  // Appends the member that `make()` gives, allocated with new, and returns it. The array
  // grows first, so a failure to make the member adds nothing.
  template <typename Make>
  T* AddMade(Make make) {
    // The pointer array grows in powers of two, so adding is amortised constant; its
    // capacity follows from MemberCount alone.
    int slotsNeeded = MemberCount + 2;
    if (slotsNeeded > SlotsFor(MemberCount)) {
      T** grown = new T*[SlotsFor(MemberCount + 1)]();
      for (int i = 0; i < MemberCount; ++i)
        grown[i] = Members[i];
      delete[] Members;
      Members = grown;
    }
    Members[MemberCount] = make();
    Members[MemberCount + 1] = nullptr;
    ++MemberCount;
    return Members[MemberCount - 1];
  }

  // Destroys every member; the array is empty afterwards and can be filled again.
  void DelAll() {
    for (int i = 0; i < MemberCount; ++i)
      delete Members[i];
    delete[] Members;
    Members = new T*[1]();
    MemberCount = 0;
  }

  // The member at `index`, which the caller keeps within 0 to MemberCount - 1.
  T& operator[](int index) { return *Members[index]; }
  const T& operator[](int index) const { return *Members[index]; }

  // A pointer to the member at `index`, which the caller keeps within range.
  T* Axs(int index) const { return Members[index]; }

 private:
  // Slots allocated for `count` members and the null slot: the next power of two.
  static int SlotsFor(int count) {
    int slots = 1;
    while (slots < count + 1)
      slots *= 2;
    return slots;
  }
};
