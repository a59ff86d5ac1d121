// Configurations, palettes and timelines that are not what the renderer and the server give: the
// picker still works, or the breath falls back to the page's own silent run, and nothing throws
// (the harness fails a test on any uncaught error of the page).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { session, waitForStep } from './harness.mjs';

const s = session();

const big = 'x'.repeat(100 * 1024);
const cases = [
  { name: 'minutes as text', change: (c) => { c.lengths[1].minutes = '3'; c.opens[0].minutes = '5'; }, minutes: '3' },
  { name: 'fields of the wrong kinds', change: (c) => {
    c.lengths = { one: 1 }; c.moods = [1, 2, 3]; c.opens = 'none'; c.copy = 5; c.captions = 'yes'; c.mode = 7;
  }, minutes: '1' },
  { name: 'a palette of numbers', options: { dusk: '--bg: 1; --tx: 2; --orb: 3; --tile: 4;', dawn: '5 6 7' } },
  { name: '100 KB texts', change: (c) => { c.copy.context = big; c.lengths[1].title = big; c.copy.question = big; } },
  { name: 'lone surrogates and NUL in names',
    text: (c) => JSON.stringify(c).replace('"Settle"', '"Se\\ud800t\\u0000tle"').replace('"Breathe first"', '"\\udfff\\u0000"') },
  { name: 'a timeline answering 500', change: (c) => { c.lengths[1].timeline += '&status=500'; } },
  { name: 'a timeline of invalid JSON', change: (c) => { c.lengths[1].timeline += '&invalid=1'; } },
  { name: 'a timeline and tones answering 500', change: (c) => {
    c.lengths[1].timeline += '&status=500'; c.lengths[1].tones = `${s.fixture.base}/audio/tones?status=500`;
  }, silent: true },
  { name: 'a timeline that is not a script', change: (c) => { c.lengths[1].timeline = `${s.fixture.base}/fixture/posts`; } },
  { name: 'configuration text that is not JSON', text: () => 'not json {', noEvents: true },
  { name: 'configuration that is an array', text: () => '[1, 2, 3]', noEvents: true },
  { name: 'configuration that is null', text: () => 'null', noEvents: true },
];

for (const c of cases) {
  test(c.name, async () => {
    const config = s.config();
    if (c.change) c.change(config);
    const p = await s.open(c.text ? c.text(config) : config, c.options || {});
    assert.equal(await p.page.$$eval('#tiles .tile', (t) => t.length), 3);
    await p.page.keyboard.press('Enter');
    await waitForStep(p.page, 'breath');
    if (c.silent) {
      assert.equal(await p.page.textContent('#status'), config.copy.silentStatus);
    }
    await p.page.clock.runFor(1500);
    await p.page.keyboard.press('Escape');
    await waitForStep(p.page, 'checkin');
    if (!c.noEvents) {
      const posts = await p.waitForPosts((l) => l.length >= 2, 'the begin and the end');
      assert.equal(posts[0].event, 'begin');
      if (c.minutes) assert.equal(posts[0].minutes, c.minutes);
      assert.equal(posts[1].event, 'finished');
      assert.equal(posts[1].seconds, '1.5');
    }
  });
}
