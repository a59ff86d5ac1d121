// Pictures of the pause page's steps in the dark and the light scheme, for a person to look at:
//   node VossaFeatures/tests/web/pictures.mjs   (with the environment the tests get; see harness.mjs)
// Writes <VOSSA_WEB_OUTPUT>/tabpage-<step>-<scheme>.png, and tabpage-rendered-<scheme>.png of a
// page the renderer made.

import fs from 'node:fs';
import path from 'node:path';
import { config, launch, openPage, outputDir, startFixture, waitForStep } from './harness.mjs';

const fixture = await startFixture();
const browser = await launch(fixture);
fs.mkdirSync(outputDir, { recursive: true });
try {
  for (const scheme of ['dark', 'light']) {
    // Steps cross-fade over 600 ms of the browser's own time, which the driver's clock does not hold.
    const shot = async (p, step) => {
      await p.page.waitForTimeout(900);
      await p.page.screenshot({ path: path.join(outputDir, `tabpage-${step}-${scheme}.png`) });
    };
    const p = await openPage(browser, fixture, config(fixture, { captions: true }), { colorScheme: scheme });
    await p.page.clock.runFor(1000);
    await shot(p, 'picker');
    await p.page.keyboard.press('Enter');
    await waitForStep(p.page, 'breath');
    await p.page.clock.runFor(400);
    await shot(p, 'breath');
    await p.page.clock.runFor(2000);
    await waitForStep(p.page, 'checkin');
    await p.page.clock.runFor(1000);
    await shot(p, 'checkin');
    await p.page.keyboard.press('Escape');
    await p.page.clock.runFor(2000);
    await shot(p, 'done');
    await p.check();
    await p.close();
    // The renderer's own page: its palettes, icon and texts.
    const r = await openPage(browser, fixture, null, {
      colorScheme: scheme, rendered: { kind: 'site', target: 'news.example.com', source: 'Study' },
    });
    await r.page.clock.runFor(1000);
    await shot(r, 'rendered');
    await r.check();
    await r.close();
  }
} finally {
  await browser.close();
  await fixture.stop();
}
console.log(`pictures in ${outputDir}`);
