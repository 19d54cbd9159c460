// A liveness flag for work handed to another thread and back: continuations keep a weak watch and
// run only while the owner still exists. Checked and destroyed on the main thread only.
#pragma once

#include <memory>

class LifeToken {
 public:
  LifeToken() : alive_(std::make_shared<char>(0)) {}
  // A copy (a component cloned from a template) is a new owner with a flag of its own.
  LifeToken(const LifeToken&) : LifeToken() {}
  LifeToken& operator=(const LifeToken&) { return *this; }

  std::weak_ptr<const void> Watch() const { return alive_; }

 private:
  std::shared_ptr<char> alive_;
};
