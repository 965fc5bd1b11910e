// The page's only road to the program. Injected before any page script runs,
// into the top frame of the program's own page only. The key lives in this
// closure: a frame or script that was not handed this bridge cannot make a
// call the host accepts.
(() => {
  'use strict';
  const key = '@BRIDGE_KEY@';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.@HANDLER_NAME@;
  if (!channel) return;
  // Taken now, so page code that later replaces these cannot see the key.
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const reject = (reason) => Promise.reject(reason);

  // The host answers the JSON text of {ok: result} or {err: text}; the page
  // sees the bare result or the bare error text, never a wrapper or an Error.
  const settle = (text) => {
    const answer = typeof text === 'string' ? parse(text) : null;
    if (answer !== null && typeof answer === 'object' && 'ok' in answer) return answer.ok;
    throw answer !== null && typeof answer === 'object' && 'err' in answer
      ? answer.err
      : 'no answer from the program';
  };

  const invoke = (command, args) => {
    let text;
    try {
      text = args === undefined ? '' : stringify(args);
    } catch (error) {
      return reject(String(error && error.message ? error.message : error));
    }
    return post({ key, command: String(command), args: text === undefined ? '' : text }).then(
      settle,
      (error) => { throw String(error && error.message ? error.message : error); });
  };

  Object.defineProperty(window, 'corvantisBridge', {
    value: Object.freeze({ invoke }),
    enumerable: true,
    writable: false,
    configurable: false,
  });
})();
