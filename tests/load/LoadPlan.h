#pragma once
// What the load test's workstations do and to which rows, shared by the
// workstation program and the test that judges it.
#include <string>

namespace loadplan {

/// Students every workstation takes payments for, at the same time.
constexpr int kSharedStudents = 5;
inline int sharedStudent(int i) {
    return 50001 + i % kSharedStudents;
}
/// The student whose first name every workstation edits now and then.
constexpr int kContestedStudent = 50000;
/// Students of one workstation's own, each checked in once.
inline int ownStudent(int workstation, int j) {
    return 60000 + workstation * 100 + j;
}
inline std::string cashier(int workstation) {
    return "ws" + std::to_string(workstation);
}
/// The sum of a workstation's i-th payment: each payment can be told apart.
inline int sum(int i) {
    return 100 + i;
}

/// How long an operator looks at a row before saving a change to it or
/// checking a student into it.
constexpr int kThinkingMs = 150;

constexpr const char* kRoomFull = "В комнате нет свободных мест";
constexpr const char* kRowChanged =
    "Row cannot be located for updating. Some values may have been changed since it was last read";

} // namespace loadplan
