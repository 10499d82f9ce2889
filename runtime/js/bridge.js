// The runtime's internals object. Injected at document start into the top frame of pages of the app's own origin;
// the native side replaces the __RT_*__ markers with JSON values before adding the script.
(function () {
  'use strict';
  var ORIGIN = __RT_ORIGIN__;
  var SECRET = __RT_SECRET__;
  var WINDOW_LABEL = __RT_WINDOW_LABEL__;
  var WEBVIEW_LABEL = __RT_WEBVIEW_LABEL__;
  // The runtime's bound on the arguments' text and its reason for refusing more: a longer text is refused here, so
  // that the engine never serialises and decodes a message the runtime would refuse anyway.
  var MAX_ARGS_LENGTH = __RT_MAX_ARGS_LENGTH__;
  var ARGS_TOO_LONG = __RT_ARGS_TOO_LONG__;
  if (window.top !== window || window.location.origin !== ORIGIN) return;
  if (Object.prototype.hasOwnProperty.call(window, '__RT_INTERNALS__')) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.rt;
  if (!channel || typeof channel.postMessage !== 'function') return;
  // Taken now, before any page script can replace them. The secret only ever sits in objects without a prototype,
  // built from these, so no setter or getter a page script defines sees it.
  var post = channel.postMessage.bind(channel);
  var toJson = JSON.stringify;
  var fromJson = JSON.parse;
  var NativePromise = Promise;
  var promiseResolve = Promise.resolve.bind(Promise);
  var promiseThen = Promise.prototype.then;
  var apply = Reflect.apply;
  var bare = Object.create.bind(Object, null);
  var toText = String;

  function asText(reason) {
    if (typeof reason === 'string') return reason;
    if (reason && typeof reason.message === 'string') return reason.message;
    try {
      return toText(reason);
    } catch (_) {
      return 'unknown error';
    }
  }

  // The message is {cmd, args, secret} with `args` as JSON text: the native side checks who is calling before it
  // decodes any argument. It always answers with a JSON envelope {"ok":true,"value":...} or {"ok":false,"error":"..."}:
  // its own error replies would reach the page as Error objects, and the page expects plain strings.
  function invoke(cmd, args) {
    return new NativePromise(function (resolve, reject) {
      var name = toText(cmd);
      var text;
      try {
        text = args === undefined || args === null ? '{}' : toJson(args);
      } catch (e) {
        reject('invalid args for command `' + name + '`: ' + asText(e));
        return;
      }
      if (typeof text !== 'string') text = '{}';
      if (text.length > MAX_ARGS_LENGTH) {
        reject('invalid args for command `' + name + '`: ' + ARGS_TOO_LONG);
        return;
      }
      var message = bare();
      message.cmd = name;
      message.args = text;
      message.secret = SECRET;
      var sent;
      try {
        sent = post(message);
      } catch (e) {
        reject(asText(e));
        return;
      }
      // The message holds the secret: drop it now rather than keep it alive in the reply's closure.
      // eslint-disable-next-line no-useless-assignment
      message = null;
      apply(promiseThen, promiseResolve(sent), [
        function (reply) {
          var envelope;
          try {
            envelope = typeof reply === 'string' ? fromJson(reply) : reply;
          } catch (e) {
            reject('invalid reply for command `' + name + '`: ' + asText(e));
            return;
          }
          if (envelope && envelope.ok === true) resolve(envelope.value === undefined ? null : envelope.value);
          else if (envelope && typeof envelope.error === 'string') reject(envelope.error);
          else reject('invalid reply for command `' + name + '`');
        },
        function (e) {
          // An answer the native side gives after its handler returned arrives as the error's text.
          var text = asText(e);
          var envelope = null;
          if (text.charAt(0) === '{') {
            try {
              envelope = fromJson(text);
            } catch (_) {
              envelope = null;
            }
          }
          if (envelope && envelope.ok === true) resolve(envelope.value === undefined ? null : envelope.value);
          else if (envelope && typeof envelope.error === 'string') reject(envelope.error);
          else reject(text);
        },
      ]);
    });
  }

  var callbacks = new Map();
  var nextCallback = 1;

  function transformCallback(fn, once) {
    var id = nextCallback++;
    callbacks.set(id, { fn: fn, once: once === true });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function deliver(id, payload) {
    var entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    if (typeof entry.fn === 'function') entry.fn(payload);
  }

  function convertFileSrc(path, protocol) {
    return (protocol === undefined ? 'asset' : String(protocol)) + '://localhost/' + encodeURIComponent(String(path));
  }

  var internals = Object.freeze({
    invoke: invoke,
    transformCallback: transformCallback,
    unregisterCallback: unregisterCallback,
    convertFileSrc: convertFileSrc,
    metadata: Object.freeze({
      currentWindow: Object.freeze({ label: WINDOW_LABEL }),
      currentWebview: Object.freeze({ windowLabel: WINDOW_LABEL, label: WEBVIEW_LABEL }),
    }),
    __deliver: deliver,
  });
  Object.defineProperty(window, '__RT_INTERNALS__', {
    value: internals,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
