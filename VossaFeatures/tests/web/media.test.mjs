// The page under the browser's emulated media: colour scheme, contrast and reduced motion.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { session, waitForStep } from './harness.mjs';

const s = session();

const paletteCases = [
  { colorScheme: 'dark', contrast: 'no-preference', bg: 'rgb(23, 21, 42)', tx2: 'rgb(169, 162, 184)' },
  { colorScheme: 'dark', contrast: 'more', bg: 'rgb(23, 21, 42)', tx2: 'rgb(220, 213, 226)' },
  { colorScheme: 'light', contrast: 'no-preference', bg: 'rgb(244, 238, 228)', tx2: 'rgb(92, 85, 109)' },
  { colorScheme: 'light', contrast: 'more', bg: 'rgb(244, 238, 228)', tx2: 'rgb(62, 56, 80)' },
];
for (const c of paletteCases) {
  test(`${c.colorScheme} scheme, contrast ${c.contrast}`, async () => {
    const p = await s.open(s.config(), { colorScheme: c.colorScheme, contrast: c.contrast });
    assert.equal(await p.page.$eval('body', (e) => getComputedStyle(e).backgroundColor), c.bg);
    assert.equal(await p.page.$eval('#ctx', (e) => getComputedStyle(e).color), c.tx2);
  });
}

// The player orb's scale and brightness at each of the given times into a two-second breath.
async function orbAt(p, times) {
  await p.page.keyboard.press('Enter');
  await waitForStep(p.page, 'breath');
  const seen = [];
  let now = 0;
  for (const t of times) {
    await p.page.clock.runFor(t - now);
    now = t;
    seen.push(await p.page.$eval('#orb-player', (e) => [getComputedStyle(e).transform, e.style.filter]));
  }
  return seen;
}

test('reduced motion keeps the breathing orb at its size while its brightness changes', async () => {
  const p = await s.open(s.config(), { reducedMotion: 'reduce' });
  const seen = await orbAt(p, [100, 700, 1500]);
  for (const [transform] of seen) assert.equal(transform, 'none');
  assert.equal(new Set(seen.map(([, filter]) => filter)).size, 3, `the brightness changes: ${JSON.stringify(seen)}`);
});

test('without reduced motion the breathing orb scales', async () => {
  const p = await s.open(s.config());
  const seen = await orbAt(p, [100, 700, 1500]);
  assert.equal(new Set(seen.map(([transform]) => transform)).size, 3, `the scale changes: ${JSON.stringify(seen)}`);
});
