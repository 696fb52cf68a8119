// Drives the web client's own `appwrite` SDK (from web/node_modules) against the real halvex-service:
// account, session through the fallback-cookie header, JWT, documents, sign-out.
// Usage: node sdk_compat.mjs <halvex-service binary> <deployment profile>
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import assert from 'node:assert/strict';

const [binary, deployFile] = process.argv.slice(2);
const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const profile = Object.fromEntries(
  readFileSync(deployFile, 'utf8')
    .split('\n')
    .filter((line) => line.trim() && !line.trim().startsWith('#'))
    .map((line) => [line.slice(0, line.indexOf('=')).trim(), line.slice(line.indexOf('=') + 1).trim()]),
);

// The SDK keeps its session value in window.localStorage, as in a browser page.
const storage = new Map();
globalThis.window = {
  localStorage: {
    getItem: (key) => (storage.has(key) ? storage.get(key) : null),
    setItem: (key, value) => storage.set(key, String(value)),
    removeItem: (key) => storage.delete(key),
  },
  console: { ...console, warn: () => {} },
};

let appwritePath;
try {
  appwritePath = createRequire(join(repo, 'web', 'package.json')).resolve('appwrite');
} catch {
  console.error('sdk_compat: web/node_modules has no appwrite package; run `make deps` first.');
  process.exit(1);
}
const { Client, Account, Databases, ID, Query } = await import(pathToFileURL(appwritePath.replace(/cjs[/\\]sdk\.js$/, 'esm/sdk.js')).href);

const dataDir = mkdtempSync(join(tmpdir(), 'halvex-sdk-'));
const service = spawn(binary, ['--port', '0', '--data', dataDir, '--deploy', deployFile, '--open-sign-ups'], { stdio: ['ignore', 'pipe', 'inherit'] });
const port = await new Promise((resolvePort, reject) => {
  let output = '';
  service.stdout.on('data', (chunk) => {
    output += chunk;
    const match = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(output);
    if (match) resolvePort(Number(match[1]));
  });
  service.on('exit', (code) => reject(new Error(`halvex-service exited with ${code}: ${output}`)));
});

try {
  const client = new Client().setEndpoint(`http://127.0.0.1:${port}/v1`).setProject(profile.APPWRITE_PROJECT_ID);
  const account = new Account(client);
  const databases = new Databases(client);
  const db = profile.DATABASE_ID;
  const email = `sdk-${process.pid}@example.test`;

  const created = await account.create({ userId: ID.unique(), email, password: 'a long password', name: 'SDK User' });
  assert.equal(created.email, email);

  await assert.rejects(account.get(), (error) => error.code === 401 && error.type === 'general_unauthorized_scope');

  const session = await account.createEmailPasswordSession({ email, password: 'a long password' });
  assert.equal(session.userId, created.$id);
  assert.match(storage.get('cookieFallback') ?? '', new RegExp(`a_session_${profile.APPWRITE_PROJECT_ID}`));

  const me = await account.get();
  assert.equal(me.$id, created.$id);
  assert.equal((await account.updateName({ name: 'Renamed' })).name, 'Renamed');

  const { jwt } = await account.createJWT();
  const settings = await fetch(`http://127.0.0.1:${port}/api/settings?userId=${me.$id}`, { headers: { 'X-Appwrite-JWT': jwt } });
  assert.equal(settings.status, 200);

  const organisation = await databases.createDocument({
    databaseId: db,
    collectionId: 'organisations',
    documentId: ID.unique(),
    data: { name: 'SDK Co', email, plan: 'free', status: 'active', created_at: new Date().toISOString() },
  });
  await databases.createDocument(db, 'user_organisations', ID.unique(), {
    user_id: me.$id,
    organisation_id: organisation.$id,
    role: 'owner',
  });
  const memberships = await databases.listDocuments(db, 'user_organisations', [Query.equal('user_id', me.$id), Query.limit(1)]);
  assert.equal(memberships.total, 1);
  assert.equal(memberships.documents[0].organisation_id, organisation.$id);

  for (const label of ['a', 'b', 'c']) {
    await databases.createDocument(db, 'integration_data', ID.unique(), { organisation_id: organisation.$id, label });
  }
  const newest = await databases.listDocuments(db, 'integration_data', [
    Query.equal('organisation_id', organisation.$id),
    Query.limit(2),
    Query.orderDesc('$createdAt'),
  ]);
  assert.equal(newest.total, 3);
  assert.deepEqual(newest.documents.map((document) => document.label), ['c', 'b']);
  const some = await databases.listDocuments(db, 'integration_data', [Query.equal('label', ['a', 'c'])]);
  assert.equal(some.total, 2);

  const renamed = await databases.updateDocument(db, 'organisations', organisation.$id, { name: 'SDK Ltd' });
  assert.equal(renamed.name, 'SDK Ltd');
  assert.equal((await databases.getDocument(db, 'organisations', organisation.$id)).name, 'SDK Ltd');

  await account.deleteSession({ sessionId: 'current' });
  assert.equal(storage.get('cookieFallback'), '[]');
  await assert.rejects(account.get(), (error) => error.code === 401);
  console.log('sdk_compat: the appwrite SDK works against halvex-service');
} finally {
  service.kill('SIGTERM');
  await new Promise((done) => service.on('exit', done));
  rmSync(dataDir, { recursive: true, force: true });
}
