#pragma once
#include <memory>
#include <string>

namespace nimbrel::platform {

// The one answer a request of the page gets. Shared by whoever finishes the request, possibly later
// (a dialog's response); the first answer wins and later ones are dropped. A request dropped
// without an answer is rejected, so the page's promise always settles.
class PendingReply {
 public:
  virtual ~PendingReply() = default;
  void resolve(const std::string& json_text) { answer(true, json_text, {}); }
  // `detail_json`: a JSON object that travels beside the message, or empty.
  void reject(const std::string& message, const std::string& detail_json = {}) { answer(false, message, detail_json); }
  bool answered() const { return answered_; }

 protected:
  virtual void send(bool ok, const std::string& payload, const std::string& detail_json) = 0;

 private:
  void answer(bool ok, const std::string& payload, const std::string& detail_json) {
    if (answered_) return;
    answered_ = true;
    send(ok, payload, detail_json);
  }
  bool answered_ = false;
};

using Reply = std::shared_ptr<PendingReply>;

}  // namespace nimbrel::platform
