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
  enum class Kind { json, text, error };

  void resolve(const std::string& json_text) { answer(Kind::json, json_text, {}); }
  // Resolves with the text itself, which the page receives as a string without a JSON round.
  void resolve_text(const std::string& text) { answer(Kind::text, text, {}); }
  // `detail_json`: a JSON object that travels beside the message, or empty.
  void reject(const std::string& message, const std::string& detail_json = {}) {
    answer(Kind::error, message, detail_json);
  }
  bool answered() const { return answered_; }

 protected:
  virtual void send(Kind kind, const std::string& payload, const std::string& detail_json) = 0;

 private:
  void answer(Kind kind, const std::string& payload, const std::string& detail_json) {
    if (answered_) return;
    answered_ = true;
    send(kind, payload, detail_json);
  }
  bool answered_ = false;
};

using Reply = std::shared_ptr<PendingReply>;

}  // namespace nimbrel::platform
