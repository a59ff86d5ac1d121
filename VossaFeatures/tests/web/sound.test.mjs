// Sound on the page: stems that fail fall back to a silent breath with captions; stems that play
// end the breath when the leading one ends, without any animation frame.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { session, waitForStep } from './harness.mjs';

const s = session();

// The one-minute length chosen, on a timeline of `seconds`, with the given stems.
const withStems = (seconds, stems) => {
  const c = s.config({ captions: false });
  c.lengths = c.lengths.map((l, i) => ({
    ...l,
    selected: i === 0,
    timeline: `${s.fixture.base}/timeline?seconds=${seconds}`,
    ...stems,
  }));
  return c;
};

test('tones answering 404: a silent breath with captions and the silent status', async () => {
  const base = s.fixture.base;
  const p = await s.open(withStems(2, { voice: `${base}/audio/voice`, tones: `${base}/audio/tones?status=404` }));
  await p.page.keyboard.press('Enter');
  await waitForStep(p.page, 'breath');
  assert.equal(await p.page.textContent('#status'), s.config().copy.silentStatus);
  await p.page.clock.runFor(300);
  assert.equal(await p.page.textContent('#caption'), 'Breathe in gently', 'captions forced on');
  await p.page.clock.runFor(800);
  assert.equal(await p.page.textContent('#caption'), 'And let it go');
  // The page's own clock runs the breath to its end.
  await p.page.clock.runFor(1000);
  await waitForStep(p.page, 'checkin');
});

test('with sound, the breath completes when the voice stem ends, without frames', async () => {
  const base = s.fixture.base;
  // A one-minute timeline under a one-second voice: only the end of the voice can end it now.
  const p = await s.open(withStems(60, {
    voice: `${base}/audio/voice?seconds=1`,
    tones: `${base}/audio/tones?seconds=1.5`,
  }), {});
  await p.page.keyboard.press('Enter');
  await waitForStep(p.page, 'breath');
  assert.equal(await p.page.textContent('#status'), s.config().copy.status);
  // The driver's clock is held, so no animation frame runs, as in a background tab (headless
  // Chromium keeps every tab's visibility "visible", so the tab itself cannot be hidden here).
  await waitForStep(p.page, 'checkin');
  assert.equal(await p.page.$eval('#progress', (e) => e.style.strokeDashoffset), '', 'no frame was drawn');
  const posts = await p.waitForPosts((l) => l.length >= 2, 'the end');
  assert.deepEqual(posts, [
    { event: 'begin', minutes: '1' },
    { event: 'finished', completed: 'true', seconds: '60.0', minutes: '1' },
  ]);
  assert.equal(await p.page.$$eval('#opens .open', (b) => b.length), 3);
});
