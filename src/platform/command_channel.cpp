// The command channel between the page and the shell: one script message handler with reply,
// reached only through window.__NIMBREL__, which carries the invoke key of this process.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/error_wording.h"
#include "lib/page_request.h"
#include "platform/shell.h"

namespace nimbrel::platform {

namespace {

constexpr const char* kHandlerName = "nimbrel";
constexpr std::string_view kRequestFailed = "The request failed.";

// Defined before any page script runs, in the program's own pages only: a document of another
// origin in the window (about:blank) gets neither the bridge nor the key. The key lives in this
// closure only.
constexpr const char* kBridgeScript = R"JS((() => {
  if (window.__NIMBREL__ || location.origin !== @ORIGIN@ || !window.webkit || !window.webkit.messageHandlers) return;
  const key = @KEY@;
  const updateFeedUrl = @FEED@;
  const dragAttribute = 'data-nimbrel-drag-region';
  const channel = window.webkit.messageHandlers.nimbrel;
  // Captured before any page script runs: the key passes through these and nothing else, so a
  // page script that wraps a global function or prototype method never sees it.
  const post = channel.postMessage.bind(channel);
  const fetchApp = window.fetch.bind(window);
  const bare = (fields) => Object.assign(Object.create(null), fields);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const entries = Object.entries;
  const prototypeOf = Object.getPrototypeOf;
  const invokeUrl = @INVOKE_URL@;
  const keyHeader = @KEY_HEADER@;
  const largeRequest = 1 << 16;
  const listeners = new Map();
  let nextListener = 1;

  // One string per request: "J" (or "B" for raw bytes), the key, the name as a JSON string, then
  // the arguments' JSON text, which reaches the command handler as it is (but see frame). A large
  // request (a document sent for saving) travels as the body of a POST to the page's own scheme,
  // with the key in a header as well: the page hands over its bytes, where a script message would
  // copy the text through a serialisation on each side. Its reply comes back as the response's
  // body. Every other request, whose reply may be large (a document read for opening), stays a
  // script message: its reply arrives in one piece, where a response's body arrives in small
  // pieces. The fetch's options have no prototype: a getter that a page script put on
  // Object.prototype would be asked for the options it looks up, and see the headers.
  function send(message) {
    if (message.length < largeRequest) return post(message);
    const init = bare({ method: 'POST', body: message, cache: 'no-store', redirect: 'error', headers: bare({ [keyHeader]: key }) });
    return fetchApp(invokeUrl, init).then(
      (r) => r.text(),
      (e) => Promise.reject(String(e && e.message ? e.message : e))
    );
  }

  // A request whose arguments hold a long text (a document sent for saving) carries that text
  // apart, as it is: "L", the key, the name, the other arguments' JSON text, a line break (which
  // that JSON text never holds), the text's key as a JSON string, then the text. Escaping a long
  // text costs more than carrying it, on both sides. A text that is not well formed would not
  // arrive as it is, and goes in the JSON text, escaped.
  function frame(name, args, bytes) {
    const head = key + stringify(name);
    if (bytes) return 'B' + head;
    const long = longTextKey(args);
    if (long === null) return 'J' + head + (stringify(args) ?? 'null');
    const { [long]: text, ...rest } = args;
    return 'L' + head + stringify(rest) + '\n' + stringify(long) + text;
  }

  function longTextKey(args) {
    const proto = args === null || typeof args !== 'object' ? undefined : prototypeOf(args);
    if ((proto !== Object.prototype && proto !== null) || 'toJSON' in args) return null;
    for (const [name, value] of entries(args))
      if (name !== '' && typeof value === 'string' && value.length >= largeRequest && value.isWellFormed?.()) return name;
    return null;
  }

  function invoke(cmd, args = {}) {
    const bytes = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    let sent;
    try {
      sent = send(frame(String(cmd), args, bytes));
    } catch (e) {
      return Promise.reject(String(e && e.message ? e.message : e));
    }
    return sent.then((text) => {
      // "T" then a text the command answered as it is; otherwise the JSON envelope.
      if (text.charCodeAt(0) === 84) return text.slice(1);
      const r = parse(text);
      if (r.ok) return r.value;
      // Data beside the sentence rides on an Error whose message is the sentence.
      return Promise.reject(r.detail === undefined ? r.error : Object.assign(new Error(r.error), { detail: r.detail }));
    });
  }

  function convertFileSrc(path) {
    const p = String(path);
    return 'asset://localhost' + (p.startsWith('/') ? '' : '/') + p.split('/').map(encodeURIComponent).join('/');
  }

  async function listen(event, handler) {
    const id = nextListener++;
    let group = listeners.get(event);
    if (!group) listeners.set(event, (group = new Map()));
    group.set(id, handler);
    try {
      await invoke('plugin:event|listen', { event, handler: id });
    } catch (e) {
      group.delete(id);
      throw e;
    }
    return () => {
      if (group.delete(id)) invoke('plugin:event|unlisten', { event, eventId: id }).catch(() => {});
    };
  }

  function emit(event, payload) {
    const group = listeners.get(event);
    if (!group) return;
    for (const handler of [...group.values()])
      Promise.resolve().then(() => handler(payload)).catch((e) => console.error(e));
  }

  window.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || !(e.target instanceof Element) || !e.target.hasAttribute(dragAttribute)) return;
    e.preventDefault();
    invoke(e.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging').catch(() => {});
  });

  Object.defineProperty(window, '__NIMBREL__', {
    value: Object.freeze({ invoke, convertFileSrc, listen, updateFeedUrl, _emit: emit }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();)JS";

// Answers through WebKit's reply object with one string (cheaper to carry than an object).
class ScriptReply final : public PendingReply {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~ScriptReply() override {
    if (!answered()) reject(std::string(kDroppedRequest));
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }

 protected:
  void send(Kind kind, const std::string& payload, const std::string& detail_json) override {
    const std::string body = reply_text(kind, payload, detail_json);
    // With its length, so that the page gets every byte of a text whatever it holds.
    GBytes* bytes = g_bytes_new_static(body.data(), body.size());
    JSCValue* value = jsc_value_new_string_from_bytes(context_, bytes);
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

// Framework commands: "plugin:<group>|<command>", granted names only, each group found in the
// shell's one registry and its arguments read like a program command's.
void run_framework_command(Shell& shell, const PageRequest& request, const Reply& reply) {
  const std::string& name = request.name;
  const size_t bar = name.find('|');
  const std::string group = name.substr(7, bar == std::string::npos ? std::string::npos : bar - 7);
  const std::string command = bar == std::string::npos ? std::string() : name.substr(bar + 1);
  bool granted = shell.description.allowed_framework_commands.contains(name);
#ifdef NIMBREL_TEST_BUILD
  granted = granted || group == "test";
#endif
  if (!granted) {
    reply->reject(name + " not allowed on window \"main\": the command is not in its capability");
    return;
  }
  RequestArgs args;
  if (!request.bytes) args = parse_request_args(request.args_text, request.long_key, request.long_text);
  const ArgReader reader(command, args);
  Plugin* plugin = shell.plugin(group);
  try {
    if (plugin && plugin->handle(shell, command, reader, reply)) return;
  } catch (const InvalidArgument& e) {
    reply->reject(invalid_args_sentence(e.key, command, e.what()));
    return;
  }
  reply->reject(name + " is not available in this program");
}

// The head of a message (its kind and the invoke key) when the message is a text no longer than
// the largest request, else none; read without converting the rest of the text, so that a
// request without the key is refused before the program copies it, whatever its size. A text
// that is not well formed (a lone surrogate) would reach the program altered, as another text:
// the bridge never sends one, and it has no head.
std::optional<std::string> message_head(JSCValue* message, size_t head_length) {
  if (!jsc_value_is_string(message)) return std::nullopt;
  JSCValue* head_of = jsc_context_evaluate(jsc_value_get_context(message),
                                           "(message, limit, head) => message.length > limit || !message.isWellFormed() ? null : message.slice(0, head)", -1);
  JSCValue* head = jsc_value_function_call(head_of, JSC_TYPE_VALUE, message, G_TYPE_DOUBLE, double(kLargestRequest),
                                           G_TYPE_DOUBLE, double(head_length), G_TYPE_NONE);
  std::optional<std::string> out;
  if (head && jsc_value_is_string(head)) {
    std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(head), g_free);
    out = text.get();
  }
  if (head) g_object_unref(head);
  g_object_unref(head_of);
  return out;
}

void on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* script_reply, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  const Reply reply = std::make_shared<ScriptReply>(script_reply, jsc_value_get_context(message));
  const auto head = message_head(message, 1 + shell.invoke_key.size());
  if (!head || !carries_invoke_key(*head, shell.invoke_key)) {
    reply->reject(std::string(kInvalidKey));
    return;
  }
  // With its length: a NUL inside the text is read like any other character.
  GBytes* bytes = jsc_value_to_string_as_bytes(message);
  gsize length = 0;
  const auto* text = static_cast<const char*>(g_bytes_get_data(bytes, &length));
  if (length <= kLargestRequest)
    run_page_request(shell, std::string_view(text, length), reply);
  else
    reply->reject(std::string(kInvalidKey));
  g_bytes_unref(bytes);
}

}  // namespace

std::string reply_text(PendingReply::Kind kind, const std::string& payload, const std::string& detail_json) {
  std::string body;
  switch (kind) {
    case PendingReply::Kind::json: body = R"({"ok":true,"value":)" + payload + "}"; break;
    case PendingReply::Kind::text: body.reserve(payload.size() + 1), body.append("T").append(payload); break;
    case PendingReply::Kind::error:
      body = R"({"ok":false,"error":)" + json_text(payload) + (detail_json.empty() ? "" : R"(,"detail":)" + detail_json) + "}";
      break;
  }
  return body;
}

void run_page_request(Shell& shell, std::string_view message, const Reply& reply) {
  // The request's arguments are read where the message's text lies; a document sent for saving
  // is not copied on its way to the parser.
  const std::optional<PageRequest> request = read_page_request(message, shell.invoke_key);
  if (!request) {
    reply->reject(std::string(kInvalidKey));
    return;
  }
  const std::string& name = request->name;

  // No request may end the program, whatever it carries: what escapes a handler rejects that
  // request alone and is logged.
  try {
    if (name.starts_with("plugin:")) {
      run_framework_command(shell, *request, reply);
      return;
    }
    const Invocation invocation{name, request->args_text, request->bytes, request->long_key, request->long_text};
#ifdef NIMBREL_TEST_BUILD
    const auto started = std::chrono::steady_clock::now();
#endif
    const bool known = shell.handler && shell.handler(invocation, [&](const CommandReply& r) {
#ifdef NIMBREL_TEST_BUILD
      // The body's time only: building the reply for the page belongs to the channel.
      record_command_time(name, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
#endif
      if (r.ok && r.plain_text)
        reply->resolve_text(r.value);
      else if (r.ok)
        reply->resolve(r.value);
      else
        reply->reject(r.value, r.detail);
    });
    if (!known) reply->reject("Command " + name + " not found");
  } catch (const std::exception& e) {
    reply->reject(log_error(kRequestFailed, name + ": " + e.what()));
  } catch (...) {
    reply->reject(log_error(kRequestFailed, name));
  }
}

void install_command_channel(Shell& shell, WebKitUserContentManager* manager) {
  std::string source = kBridgeScript;
  source.replace(source.find("@ORIGIN@"), 8, json_text(std::string(kAppOrigin)));
  source.replace(source.find("@KEY@"), 5, json_text(shell.invoke_key));
  source.replace(source.find("@FEED@"), 6, json_text(shell.description.update_feed_url));
  source.replace(source.find("@INVOKE_URL@"), 12, json_text(std::string(kAppOrigin) + std::string(kInvokePath)));
  source.replace(source.find("@KEY_HEADER@"), 12, json_text(kInvokeKeyHeader));
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  g_signal_connect(manager, (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
                   G_CALLBACK(on_message), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr);
}

}  // namespace nimbrel::platform
