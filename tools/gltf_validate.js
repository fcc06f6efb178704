// Runs the Khronos glTF validator over .gltf files: one line per file with its error and warning
// counts and one line per error; exits 1 when any file has an error. Needs the npm package
// gltf-validator (NODE_PATH pointing at the global modules when it is installed globally).
//   node tools/gltf_validate.js a.gltf [b.gltf ...]
const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');

async function check(file) {
    const dir = path.dirname(file);
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
        uri: file,
        externalResourceFunction: (uri) =>
            new Promise((ok, fail) => {
                try {
                    ok(new Uint8Array(fs.readFileSync(path.join(dir, decodeURIComponent(uri)))));
                } catch (e) {
                    fail(e.toString());
                }
            }),
    });
    const i = report.issues;
    console.log(`${file}: ${i.numErrors} errors, ${i.numWarnings} warnings`);
    for (const m of i.messages) if (m.severity === 0) console.log(`  ${m.code} ${m.pointer || ''} ${m.message}`);
    return i.numErrors;
}

(async () => {
    let errors = 0;
    for (const f of process.argv.slice(2)) errors += await check(f);
    process.exit(errors ? 1 : 0);
})();
