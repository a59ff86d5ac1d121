// What every scenario of the pause page shares: the C++ fixture server, Debian's Chromium driven by
// playwright-core, pages with the driver's clock, and the checks every page gets (no uncaught
// error, no content-security-policy violation).
//
// Environment (set by CTest): VOSSA_TABPAGE_FIXTURE, the fixture server's program; VOSSA_NPM_DIR,
// the node_modules folder that scripts/bootstrap installed; VOSSA_WEB_OUTPUT, where pictures go.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import readline from 'node:readline';
import { after, afterEach, before } from 'node:test';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const npmDir = process.env.VOSSA_NPM_DIR || path.resolve(here, '../../../.deps/npm/node_modules');
const { chromium } = createRequire(path.join(npmDir, 'harness.js'))('playwright-core');

export const outputDir = process.env.VOSSA_WEB_OUTPUT || path.resolve(here, '../../../build/web');

// Starts the fixture server; resolves to { base, chromium, release(), stop() }; release answers
// the requests the server holds (a timeline asked for with "hold=1").
export function startFixture() {
  const program = process.env.VOSSA_TABPAGE_FIXTURE;
  assert.ok(program, 'VOSSA_TABPAGE_FIXTURE names the fixture server');
  const child = spawn(program, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`the fixture server ended with ${code} before it listened`)));
    readline.createInterface({ input: child.stdout }).once('line', (line) => {
      const started = JSON.parse(line);
      resolve({
        base: started.base,
        chromium: started.chromium,
        release: async () => {
          const answer = await fetch(`${started.base}/fixture/release`, { method: 'POST' });
          assert.equal(answer.status, 200);
        },
        stop: () => new Promise((done) => {
          child.removeAllListeners('exit');
          child.once('exit', done);
          child.stdin.end();
        }),
      });
    });
  });
}

export async function launch(fixture) {
  const [program, ...args] = fixture.chromium;
  // No browser is downloaded: playwright-core drives the system's Chromium by its path.
  return chromium.launch({ executablePath: program, args, headless: true });
}

let pageCount = 0;

// A configuration as the renderer makes it, addressed to this fixture; `changes` replaces fields.
export function config(fixture, changes = {}) {
  const base = fixture.base;
  const length = (minutes, name, extra) => ({
    minutes,
    title: `${minutes} min`,
    name,
    spoken: `${minutes} minutes, ${name}`,
    timeline: `${base}/timeline?seconds=2`,
    selected: false,
    ...extra,
  });
  return {
    mode: 'gentle',
    captions: false,
    events: `${base}/event?r=fixture`,
    lengths: [length(1, 'Reset'), length(3, 'Settle', { selected: true }), length(5, 'Deep')],
    moods: [
      { id: 'calmer', title: 'Calmer' },
      { id: 'same', title: 'Same' },
      { id: 'restless', title: 'Restless' },
    ],
    opens: [
      { minutes: 5, title: '5 min', last: false },
      { minutes: 10, title: '10 min', last: true },
      { minutes: 15, title: '15 min', last: false },
    ],
    copy: {
      pageTitle: 'Breathe first \u00b7 Vossa',
      title: 'Breathe first',
      context: 'example.com is blocked until 17:00 by Deep work.',
      begin: 'Begin',
      stayOff: 'Stay off',
      question: 'How do you feel?',
      cueIn: 'In',
      cueHold: 'Hold',
      cueOut: 'Out',
      status: 'Captions off \u00b7 Sound on',
      silentStatus: 'Captions on \u00b7 Sound off',
      openFor: 'Open example.com for',
      endsAt: 'Deep work ends at 17:00.',
      endedEarly: 'You ended the breath early, so example.com stays closed for now.',
      nice: 'Nice. That\u2019s 3 today.',
      opening: 'Opening example.com\u2026',
    },
    ...changes,
  };
}

// Opens a page of the fixture in a fresh context. `configText` is the configuration as text (a
// value is encoded as JSON). Options: clock (the driver's clock, paused once the page has loaded;
// default true), colorScheme, reducedMotion, contrast, audio (let sound start without a gesture),
// lang, dusk, dawn; rendered: { kind: 'site' or 'app', target, source } asks for the renderer's
// page of a reach for that target (a host or an application's name, text or bytes) under a gentle
// Block named `source`, in place of the configuration.
export async function openPage(browser, fixture, configValue, options = {}) {
  const name = `page${++pageCount}`;
  let stored;
  if (options.rendered) {
    const { kind, target, source } = options.rendered;
    const body = Buffer.concat([Buffer.from(target), Buffer.from('\n'), Buffer.from(source)]);
    stored = await fetch(`${fixture.base}/fixture/render?${new URLSearchParams({ name, kind })}`, { method: 'POST', body });
  } else {
    let text = typeof configValue === 'string' ? configValue : JSON.stringify(configValue);
    // Each page posts under its own reach, so its events can be told from the others'.
    text = text.split('/event?r=fixture').join(`/event?r=${name}`);
    const query = new URLSearchParams({ name });
    for (const key of ['lang', 'dusk', 'dawn']) if (options[key] !== undefined) query.set(key, options[key]);
    stored = await fetch(`${fixture.base}/fixture/page?${query}`, { method: 'POST', body: text });
  }
  assert.equal(stored.status, 200);

  const context = await browser.newContext({
    viewport: { width: 800, height: 640 },
    colorScheme: options.colorScheme || 'dark',
    reducedMotion: options.reducedMotion || 'no-preference',
    contrast: options.contrast || 'no-preference',
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await context.addInitScript(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (e) => {
      window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`);
    });
  });
  const clock = options.clock !== false;
  if (clock) await context.clock.install({ time: 0 });
  await page.goto(`${fixture.base}/pause?page=${name}`);
  await page.waitForLoadState('load');
  if (clock) await context.clock.pauseAt(1_000_000);

  const posts = async () => {
    const answer = await fetch(`${fixture.base}/fixture/posts`);
    const all = await answer.json();
    return all.filter((p) => p.path === '/event' && p.query.r === name).map((p) => {
      const { r, ...fields } = p.query;
      return fields;
    });
  };
  // Waits (generously) until the page's posts satisfy `ready`, and returns them.
  const waitForPosts = async (ready, what) => {
    for (let i = 0; i < 200; i += 1) {
      const list = await posts();
      if (ready(list)) return list;
      await new Promise((r) => setTimeout(r, 50));
    }
    assert.fail(`the page never posted ${what}: ${JSON.stringify(await posts())}`);
  };
  // The page's text as the server answers it.
  const raw = async () => (await fetch(`${fixture.base}/pause?page=${name}`)).text();
  const check = async () => {
    assert.deepEqual(errors, [], 'no uncaught error on the page');
    assert.deepEqual(await page.evaluate(() => window.__violations), [], 'no content security policy violation');
  };
  return { page, context, name, posts, waitForPosts, raw, check, close: () => context.close() };
}

// The visible step's id.
export const visibleStep = (page) =>
  page.evaluate(() => [...document.querySelectorAll('section.step')].find((s) => !s.classList.contains('off'))?.id);

export async function waitForStep(page, id) {
  await page.waitForFunction((want) => {
    const shown = [...document.querySelectorAll('section.step')].filter((s) => !s.classList.contains('off'));
    return shown.length === 1 && shown[0].id === want;
  }, id, { polling: 20, timeout: 20_000 });
}

// One fixture server and one browser for a scenario file; each test opens its own pages through
// `open`, which are checked and closed after the test.
export function session() {
  const s = { fixture: null, browser: null, pages: [] };
  before(async () => {
    s.fixture = await startFixture();
    s.browser = await launch(s.fixture);
  });
  afterEach(async () => {
    const pages = s.pages.splice(0);
    try {
      for (const p of pages) await p.check();
    } finally {
      for (const p of pages) await p.close();
    }
  });
  after(async () => {
    if (s.browser) await s.browser.close();
    if (s.fixture) await s.fixture.stop();
  });
  s.config = (changes) => config(s.fixture, changes);
  s.open = async (configValue, options) => {
    const p = await openPage(s.browser, s.fixture, configValue, options);
    s.pages.push(p);
    return p;
  };
  return s;
}
