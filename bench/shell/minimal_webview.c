/* The peer of the shell benchmarks: the least a GTK + WebKitGTK program does to show a page from a
 * custom scheme. It serves the files of a built front end from a folder and, for the round-trip
 * figure, answers a bare script message by echoing it.
 *
 *   minimal_webview <front-end folder>                 shows the page until closed
 *   minimal_webview <front-end folder> --echo <count>  prints the mean echo round trip in µs, exits
 */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

/* The front-end folder from the first argument; main sets it before the page loads, and serve
   joins each request path to it. */
static const char *root;
/* Stays zero unless --echo is given; zero or below means on_load starts no measurement and the
   window stays until closed. */
static int echo_count;

static const char *mime_for(const char *path) {
  const char *dot = strrchr(path, '.');
  if (!dot) return "application/octet-stream";
  if (!strcmp(dot, ".html")) return "text/html";
  if (!strcmp(dot, ".js")) return "text/javascript";
  if (!strcmp(dot, ".css")) return "text/css";
  if (!strcmp(dot, ".json")) return "application/json";
  if (!strcmp(dot, ".png")) return "image/png";
  return "application/octet-stream";
}

/* Answers each app: request with a file's bytes: a null path or "/" becomes index.html, and a file
   that cannot be read is answered with index.html as text/html instead. */
static void serve(WebKitURISchemeRequest *request, gpointer unused) {
  const char *path = webkit_uri_scheme_request_get_path(request);
  if (!path || !strcmp(path, "/")) path = "/index.html";
  char *file = g_build_filename(root, path, NULL);
  char *body = NULL;
  gsize size = 0;
  if (!g_file_get_contents(file, &body, &size, NULL)) {
    g_free(body);
    g_file_get_contents(g_build_filename(root, "index.html", NULL), &body, &size, NULL);
    path = "/index.html";
  }
  /* The stream takes the body and frees it with g_free once released, so body is not freed here. */
  GInputStream *stream = g_memory_input_stream_new_from_data(body, (gssize)size, g_free);
  webkit_uri_scheme_request_finish(request, stream, (gint64)size, mime_for(path));
  g_object_unref(stream);
  g_free(file);
}

/* Hands the received value straight back, so each postMessage promise in the page resolves with
   its own argument. */
static void on_echo(WebKitUserContentManager *m, JSCValue *value, WebKitScriptMessageReply *reply, gpointer u) {
  webkit_script_message_reply_return_value(reply, value);
}

/* Prints the script's returned mean and quits the main loop; if the script failed, nothing is
   printed but the program still ends. */
static void on_result(GObject *view, GAsyncResult *result, gpointer unused) {
  JSCValue *value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, NULL);
  if (value) {
    printf("%.3f\n", jsc_value_to_double(value));
    g_object_unref(value);
  }
  fflush(stdout);
  gtk_main_quit();
}

/* The 200 'warm' messages are not timed; performance.now counts milliseconds, so times 1000 over n
   gives microseconds per round trip, e.g. 50 ms over 10000 pings is 5.000. */
static void on_load(WebKitWebView *view, WebKitLoadEvent event, gpointer unused) {
  if (event != WEBKIT_LOAD_FINISHED || echo_count <= 0) return;
  char script[512];
  snprintf(script, sizeof script,
           "const h = window.webkit.messageHandlers.echo; const n = %d;"
           "for (let i = 0; i < 200; i++) await h.postMessage('warm');"
           "const t0 = performance.now();"
           "for (let i = 0; i < n; i++) await h.postMessage('ping');"
           "return (performance.now() - t0) * 1000 / n;",
           echo_count);
  /* The text runs as a function body, which is why the script may use await and return at its top
     level; -1 means the text ends at its NUL. */
  webkit_web_view_call_async_javascript_function(view, script, -1, NULL, NULL, NULL, NULL, on_result, NULL);
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: minimal_webview <front-end folder> [--echo <count>]\n");
    return 2;
  }
  root = argv[1];
  if (argc >= 4 && !strcmp(argv[2], "--echo")) echo_count = atoi(argv[3]);
  gtk_init(NULL, NULL);

  WebKitWebContext *context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "app", serve, NULL, NULL);
  WebKitUserContentManager *content = webkit_user_content_manager_new();
  /* The detail after :: must match the handler name registered next and the messageHandlers.echo
     the script uses. */
  g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(on_echo), NULL);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", NULL);
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, NULL));

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  /* startup_probe finds the window by this exact title, so renaming it breaks that measurement. */
  gtk_window_set_title(GTK_WINDOW(window), "Nimbrel App");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "app://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
