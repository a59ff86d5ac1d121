// Vossa's browser extension: keeps a native-messaging port to the Vossa app's host open and acts on
// the active tab of the last-focused normal window when the app asks.
//
// The app sends requests {"id": n, "op": ..., "url": ...}; each is answered once with the same id
// and "result" (a text), "error" ("noWindow" or "failed", with an optional "message"), or nothing
// more (done; for the two reads: there is no window). Keys this side does not know are passed over.
//
// When the active tab of a window, its address or the focused window changes, the worker tells the
// app {"notice": "frontTab"} so that it reads the tab at once rather than on its next poll. The
// notice carries no address: the app asks for the tab's URL itself.
//
// The open port keeps this service worker running. When the port ends (the app is not running, or
// quit) the worker connects again after a growing wait, kept below the time after which an idle
// worker is stopped, so the retry is not lost; a focus change or the browser's start wakes it too.

'use strict';

const hostName = 'app.vossa.vossa.tabs';
const firstDelay = 1000;
const longestDelay = 20000;
// A port that stayed open this long was a working connection: the next retry starts quickly again.
const settledAfter = 10000;

let port = null;
let delay = firstDelay;
let retry = null;

function connect() {
  if (port !== null) return;
  if (retry !== null) {
    clearTimeout(retry);
    retry = null;
  }
  const opened = Date.now();
  let current;
  try {
    current = chrome.runtime.connectNative(hostName);
  } catch (error) {
    scheduleRetry();
    return;
  }
  port = current;
  current.onMessage.addListener((message) => {
    delay = firstDelay;
    handle(current, message);
  });
  current.onDisconnect.addListener(() => {
    // Reading lastError marks it as seen; the browser logs it otherwise.
    void chrome.runtime.lastError;
    if (port === current) port = null;
    if (Date.now() - opened >= settledAfter) delay = firstDelay;
    scheduleRetry();
  });
}

function scheduleRetry() {
  if (retry !== null) return;
  const wait = delay;
  delay = Math.min(delay * 2, longestDelay);
  retry = setTimeout(() => {
    retry = null;
    connect();
  }, wait);
}

class NoWindow extends Error {}

// The last-focused normal window and its active tab; NoWindow when there is none.
async function frontTab() {
  let window;
  try {
    window = await chrome.windows.getLastFocused({populate: true, windowTypes: ['normal']});
  } catch (error) {
    throw new NoWindow();
  }
  const tab = window && window.tabs ? window.tabs.find((t) => t.active) : undefined;
  if (!tab) throw new NoWindow();
  return {window, tab};
}

// The same, or null when there is no window (the reads answer "none" then, not an error).
async function frontTabIfAny() {
  try {
    return await frontTab();
  } catch (error) {
    if (error instanceof NoWindow) return null;
    throw error;
  }
}

// Whether an id is one the app can send: a whole number from 1 to 2^53 - 1.
function validID(id) {
  return Number.isSafeInteger(id) && id >= 1;
}

async function answer(message) {
  const id = message.id;
  try {
    switch (message.op) {
      case 'activeTabURL': {
        const front = await frontTabIfAny();
        if (front === null) return {id};
        // Where the tab is going when it is on its way somewhere: a blocked site is caught before
        // it shows, and a tab just sent to the pause page is not read as still on the site.
        const url = front.tab.pendingUrl || front.tab.url || '';
        return url === '' ? {id} : {id, result: url};
      }
      case 'windowMode': {
        const front = await frontTabIfAny();
        if (front === null) return {id};
        return {id, result: front.window.incognito ? 'incognito' : 'normal'};
      }
      case 'setActiveTabURL': {
        if (typeof message.url !== 'string') return {id, error: 'failed', message: 'the request has no URL'};
        const {tab} = await frontTab();
        await chrome.tabs.update(tab.id, {url: message.url});
        return {id};
      }
      case 'closeActiveTab': {
        const {tab} = await frontTab();
        await chrome.tabs.remove(tab.id);
        return {id};
      }
      case 'goBack': {
        const {tab} = await frontTab();
        await chrome.tabs.goBack(tab.id);
        return {id};
      }
      default:
        return {id, error: 'failed', message: 'unknown operation ' + JSON.stringify(message.op)};
    }
  } catch (error) {
    if (error instanceof NoWindow) return {id, error: 'noWindow'};
    return {id, error: 'failed', message: String(error && error.message ? error.message : error)};
  }
}

async function handle(from, message) {
  // A message that cannot be answered (no object, no usable id) is passed over.
  if (message === null || typeof message !== 'object' || !validID(message.id)) return;
  const reply = await answer(message);
  try {
    from.postMessage(reply);
  } catch (error) {
    // The port ended while the request ran; the app has given up on it.
  }
}

// Tells the app that the front tab may have changed; nothing is sent without a port.
function tellFrontTabChanged() {
  if (port === null) return;
  try {
    port.postMessage({notice: 'frontTab'});
  } catch (error) {
    // The port is closing; its disconnect brings the retry.
  }
}

chrome.runtime.onStartup.addListener(connect);
chrome.runtime.onInstalled.addListener(connect);
chrome.windows.onFocusChanged.addListener(() => {
  connect();
  tellFrontTabChanged();
});
chrome.tabs.onActivated.addListener(tellFrontTabChanged);
chrome.tabs.onUpdated.addListener((tabId, changeInfo, tab) => {
  if (changeInfo.url !== undefined && tab.active) tellFrontTabChanged();
});
chrome.webNavigation.onCommitted.addListener((details) => {
  if (details.frameId === 0) tellFrontTabChanged();
});
connect();
