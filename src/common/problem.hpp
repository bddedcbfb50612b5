#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <variant>

namespace mvrcg {

// What kind of thing went wrong; the language packages turn each kind into an error of their
// own language.
enum class ProblemKind {
  Argument,  // a setting, argument or option that the program does not take
  Data,      // a run record, sample or graph that is not what it must be
  Read,      // a file that cannot be read, or whose content is at fault
  Write,     // a file that cannot be written
  Memory,    // a result that would not fit this machine's memory
  System,    // the system refused a resource, such as a thread
};

// What went wrong, the one error value of every layer: its kind, where it went wrong (a file's
// path; empty where the phrase says it all), the line of a file's content at fault (counted
// from 1; 0 when the file as a whole could not be read or written, or for no file), and what is
// wrong there, in a phrase.
struct Problem {
  ProblemKind kind = ProblemKind::Data;
  std::string where;
  std::size_t line = 0;
  std::string what;

  bool operator==(const Problem&) const = default;
};

// A problem at no place in particular, whose phrase says it all.
inline Problem problemOf(ProblemKind kind, std::string what) {
  return {kind, "", 0, std::move(what)};
}

// WHAT alone for a problem at no place; "WHERE:LINE: WHAT" for a fault at a line; "cannot read
// WHERE: WHAT" or "cannot write WHERE: WHAT" for a file; "WHERE: WHAT" for another problem with
// a place: the forms in which problems reach standard error.
std::string describe(const Problem& problem);

// The problem of the last failed call on `path`, from errno.
Problem readProblemFromErrno(const std::string& path);
Problem writeProblemFromErrno(const std::string& path);

// A value, or the problem that kept it from being made: the one result type of every layer,
// as std::expected will be. It is a variant of the two underneath, so that std::get_if and
// std::visit read it as well.
template <typename T>
class [[nodiscard]] Result : public std::variant<T, Problem> {
 public:
  using std::variant<T, Problem>::variant;

  bool hasValue() const { return this->index() == 0; }
  explicit operator bool() const { return hasValue(); }

  T& value() & { return std::get<0>(*this); }
  const T& value() const& { return std::get<0>(*this); }
  T&& value() && { return std::get<0>(std::move(*this)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  Problem& problem() & { return std::get<1>(*this); }
  const Problem& problem() const& { return std::get<1>(*this); }
  Problem&& problem() && { return std::get<1>(std::move(*this)); }
};

}  // namespace mvrcg
