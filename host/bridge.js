// The page's only road to the program. Injected before any page script runs,
// into the top frame of the program's own page only. The key lives in this
// closure: a frame or script that was not handed this bridge cannot make a
// call the host accepts.
(() => {
  'use strict';
  const key = '@BRIDGE_KEY@';
  // The commands that only read, from the program's command table.
  const reads = Object.freeze(@READING_COMMANDS@);
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.@HANDLER_NAME@;
  if (!channel) return;
  // Taken now, so page code that later replaces these cannot see the key.
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const reject = (reason) => Promise.reject(reason);

  // The host answers a result as its JSON text, which the page reads with
  // JSON.parse (so records keep their key order), and an error as an object
  // {err: text}; the page sees the bare result or the bare error text, never
  // a wrapper or an Error.
  const settle = (answer) => {
    if (typeof answer === 'string') return parse(answer);
    throw answer !== null && typeof answer === 'object' && typeof answer.err === 'string'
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
    value: Object.freeze({ invoke, reads }),
    enumerable: true,
    writable: false,
    configurable: false,
  });
})();
