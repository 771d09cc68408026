// The command channel between the page and the shell. The page's world holds only
// window.__NIMBREL__, which turns a call into a plain text; the bridge that adds this process's
// invoke key and talks to the shell lives in a script world of its own, out of every page
// script's reach: no page script can read its key, call its functions or post to its handler.
#include <chrono>
#include <map>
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
constexpr const char* kBridgeWorld = "nimbrel-bridge";
constexpr std::string_view kRequestFailed = "The request failed.";

// The two worlds share the document and nothing else: a request goes to the bridge as the text of
// an event named kRequestEvent ("<id> <frame>"), and its answer comes back as the text of an
// event named kReplyEvent followed by the id. A text passes between worlds as it is, where an
// object would be copied through a serialisation.
constexpr std::string_view kRequestEvent = "nimbrel:request";
constexpr std::string_view kReplyEvent = "nimbrel:reply:";

// The page's half, in the page's own world, defined before any page script runs and in the
// program's own pages only. It knows no key: what a page script does to it, or to the globals
// it calls, can reach nothing a page script could not send itself.
constexpr const char* kPageScript = R"JS((() => {
  'use strict';
  if (window.__NIMBREL__ || location.origin !== @ORIGIN@) return;
  const updateFeedUrl = @FEED@;
  const requestEvent = @REQUEST_EVENT@;
  const replyEvent = @REPLY_EVENT@;
  const longText = 1 << 16;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const entries = Object.entries;
  const prototypeOf = Object.getPrototypeOf;
  const listeners = new Map();
  let nextListener = 1;
  let nextRequest = 1;

  // One text per request: "J" (or "B" for raw bytes), the name as a JSON string, then the
  // arguments' JSON text, which reaches the command handler as it is. A request whose arguments
  // hold a long text (a document sent for saving) carries that text apart, as it is: "L", the
  // name, the other arguments' JSON text, a line break (which that JSON text never holds), the
  // text's key as a JSON string, then the text. Escaping a long text costs more than carrying it,
  // on both sides. A text that is not well formed would not arrive as it is, and goes in the JSON
  // text, escaped.
  function frame(name, args, bytes) {
    const head = stringify(name);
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
      if (name !== '' && typeof value === 'string' && value.length >= longText && value.isWellFormed?.()) return name;
    return null;
  }

  // The bridge takes a request by cancelling its event, and answers it later with an event of
  // its own; a request nobody took is refused at once.
  function send(text) {
    const id = nextRequest++;
    return new Promise((resolve, reject) => {
      const answered = (event) => resolve(event.detail);
      window.addEventListener(replyEvent + id, answered, { once: true });
      const request = new CustomEvent(requestEvent, { detail: id + ' ' + text, cancelable: true });
      if (window.dispatchEvent(request)) {
        window.removeEventListener(replyEvent + id, answered);
        reject('The desktop shell is not available.');
      }
    });
  }

  function invoke(cmd, args = {}) {
    let sent;
    try {
      sent = send(frame(String(cmd), args, args instanceof ArrayBuffer || ArrayBuffer.isView(args)));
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

  Object.defineProperty(window, '__NIMBREL__', {
    value: Object.freeze({ invoke, convertFileSrc, listen, updateFeedUrl, _emit: emit }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();)JS";

// The bridge, in its own script world: the only code that knows the key and can reach the
// handler. It sends texts only, each no longer than the largest request and well formed, so the
// shell never converts anything else.
constexpr const char* kBridgeScript = R"JS((() => {
  'use strict';
  if (location.origin !== @ORIGIN@ || !window.webkit?.messageHandlers?.nimbrel) return;
  const key = @KEY@;
  const channel = window.webkit.messageHandlers.nimbrel;
  const requestEvent = @REQUEST_EVENT@;
  const replyEvent = @REPLY_EVENT@;
  const invokeUrl = @INVOKE_URL@;
  const keyHeader = @KEY_HEADER@;
  const largestRequest = @LARGEST_REQUEST@;
  const refused = JSON.stringify({ ok: false, error: @INVALID_KEY@ });
  const dragAttribute = 'data-nimbrel-drag-region';
  const largeRequest = 1 << 16;

  // The frame's kind, the key, then the rest of the frame. A large request (a document sent for
  // saving) travels as the body of a POST to the page's own scheme, with the key in a header as
  // well: the bridge hands over its bytes, where a script message would copy the text through a
  // serialisation on each side. Its reply comes back as the response's body. Every other
  // request, whose reply may be large (a document read for opening), stays a script message: its
  // reply arrives in one piece, where a response's body arrives in small pieces.
  function send(frame) {
    if (frame.length > largestRequest || !frame.isWellFormed()) return Promise.resolve(refused);
    const message = frame.charAt(0) + key + frame.slice(1);
    if (message.length < largeRequest) return channel.postMessage(message);
    return fetch(invokeUrl, { method: 'POST', body: message, cache: 'no-store', redirect: 'error', headers: { [keyHeader]: key } })
      .then((r) => r.text());
  }

  window.addEventListener(requestEvent, (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    const space = text.indexOf(' ');
    const id = text.slice(0, space);
    if (space < 1 || space > 16 || !/^[1-9][0-9]*$/.test(id)) return;
    event.preventDefault();
    const answer = (reply) => window.dispatchEvent(new CustomEvent(replyEvent + id, { detail: reply }));
    send(text.slice(space + 1)).then(
      (reply) => answer(typeof reply === 'string' ? reply : refused),
      (e) => answer(JSON.stringify({ ok: false, error: String(e && e.message ? e.message : e) }))
    );
  });

  window.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || !(e.target instanceof Element) || !e.target.hasAttribute(dragAttribute)) return;
    e.preventDefault();
    send('J' + JSON.stringify(e.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging') + '{}').catch(() => {});
  });
})();)JS";

// Answers through WebKit's reply object with one string (cheaper to carry than an object), made
// in the script context the message came in, which WebKit reads the answer with.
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

// Only the bridge's world reaches the handler, and the bridge sends well-formed texts no longer
// than the largest request; what else arrives is refused without running any script here.
void on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* script_reply, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  const Reply reply = std::make_shared<ScriptReply>(script_reply, jsc_value_get_context(message));
  if (!jsc_value_is_string(message)) {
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

// Adds the script to the world of that name, or to the page's own world when there is none. Each
// @NAME@ of the script is replaced by its value, in one pass: a value is never read again, so a
// feed address cannot bring another name's value into a script.
void add_script(WebKitUserContentManager* manager, const std::string& script_text,
                const std::map<std::string, std::string, std::less<>>& values, const char* world) {
  std::string source;
  size_t from = 0;
  for (size_t at = script_text.find('@'); at != std::string::npos; at = script_text.find('@', from)) {
    const size_t close = script_text.find('@', at + 1);
    const auto value = close == std::string::npos ? values.end() : values.find(std::string_view(script_text).substr(at + 1, close - at - 1));
    if (value == values.end()) {
      source.append(script_text, from, at + 1 - from);
      from = at + 1;
      continue;
    }
    source.append(script_text, from, at - from).append(value->second);
    from = close + 1;
  }
  source.append(script_text, from);
  constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  constexpr auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  WebKitUserScript* script = world ? webkit_user_script_new_for_world(source.c_str(), frames, time, world, nullptr, nullptr)
                                   : webkit_user_script_new(source.c_str(), frames, time, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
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
  const std::map<std::string, std::string, std::less<>> values{
      {"ORIGIN", json_text(std::string(kAppOrigin))},
      {"REQUEST_EVENT", json_text(std::string(kRequestEvent))},
      {"REPLY_EVENT", json_text(std::string(kReplyEvent))},
      {"FEED", json_text(shell.description.update_feed_url)},
      {"INVOKE_URL", json_text(std::string(kAppOrigin) + std::string(kInvokePath))},
      {"KEY_HEADER", json_text(kInvokeKeyHeader)},
      {"LARGEST_REQUEST", std::to_string(kLargestRequest)},
      {"INVALID_KEY", json_text(std::string(kInvalidKey))},
  };
  add_script(manager, kPageScript, values, nullptr);
  auto bridge_values = values;
  bridge_values.emplace("KEY", json_text(shell.invoke_key));
  add_script(manager, kBridgeScript, bridge_values, kBridgeWorld);
  g_signal_connect(manager, (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
                   G_CALLBACK(on_message), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, kBridgeWorld);
}

}  // namespace nimbrel::platform
