#!/usr/bin/env python3
"""Answers over hostile sources: for a million-character cell, a 5,000-column record, a 700-column source and
many long rows, the bytes streamed, the answer's bytes, the tokens counted and the time to the end of the
stream of one question each (goal: every answer a real one, at most 16 KiB of text, 3% of the free plan's
month (7,500 tokens) and a few seconds).
Usage: answer_bounds_bench.py <halvex-service binary> <deploy file>"""
import json, os, re, subprocess, sys, tempfile, time, urllib.request

binary, deploy = sys.argv[1], sys.argv[2]
project = re.search(r'^APPWRITE_PROJECT_ID=(.*)$', open(deploy).read(), re.M).group(1)
database = re.search(r'^DATABASE_ID=(.*)$', open(deploy).read(), re.M).group(1)
work = tempfile.mkdtemp()
log = open(work + '/log', 'w')
proc = subprocess.Popen([binary, '--port', '0', '--data', work + '/data', '--deploy', deploy, '--open-sign-ups', '--static', work], stdout=log, stderr=log)
try:
    for _ in range(200):
        text = open(work + '/log').read()
        m = re.search(r'listening on http://127\.0\.0\.1:(\d+)', text)
        if m: break
        time.sleep(0.1)
    base = 'http://127.0.0.1:' + m.group(1)

    def call(method, path, body=None, headers={}):
        h = {'Content-Type': 'application/json', 'X-Appwrite-Project': project}
        h.update(headers)
        req = urllib.request.Request(base + path, data=None if body is None else json.dumps(body).encode(), method=method, headers=h)
        try:
            with urllib.request.urlopen(req, timeout=600) as r:
                return r.status, r.read(), dict(r.headers)
        except urllib.error.HTTPError as e:
            return e.code, e.read(), dict(e.headers)

    call('POST', '/v1/account', {'userId': 'unique()', 'email': 'probe@example.test', 'password': 'probe password 1'})
    s, b, h = call('POST', '/v1/account/sessions/email', {'email': 'probe@example.test', 'password': 'probe password 1'})
    session = {'X-Fallback-Cookies': h.get('X-Fallback-Cookies') or h.get('x-fallback-cookies')}
    s, b, h = call('POST', '/v1/account/jwts', {}, session)
    jwt = json.loads(b)['jwt']
    uid = json.loads(call('GET', '/v1/account', None, session)[1])['$id']
    docs = '/v1/databases/%s/collections/' % database

    def organisation(name):
        s, b, h = call('POST', docs + 'organisations/documents', {'documentId': 'unique()', 'data': {'name': name, 'plan': 'free'}}, session)
        oid = json.loads(b)['$id']
        call('POST', docs + 'user_organisations/documents', {'documentId': 'unique()', 'data': {'user_id': uid, 'organisation_id': oid, 'role': 'owner'}}, session)
        return oid

    def store(oid, source, rows):
        for i, row in enumerate(rows):
            raw = dict(row); raw['_rowIndex'] = i
            data = {'integration_id': 'file_' + source, 'endpoint_id': 'csv_' + source + '.csv', 'source_type': 'csv', 'data_type': source,
                    'organisation_id': oid, 'raw_data': json.dumps(raw), 'record_key': '%s_row_%d' % (source, i), 'label': source + ' - Row',
                    'synced_at': '2026-12-01T00:00:00.000Z'}
            s, b, h = call('POST', docs + 'integration_data/documents', {'documentId': 'unique()', 'data': data}, session)
            assert s == 201, b[:200]

    def wide(n, last):
        r = {'field_%d' % c: str(c) for c in range(n - 1)}; r[last] = '125.5'; return r

    cases = []
    o = organisation('cell'); store(o, 'orders', [{'order_date': '2026-01-1%d' % i, 'amount': str(10 * (i + 1)), 'note': 'short'} for i in range(3)] +
                                   [{'order_date': '2026-01-20', 'amount': '40', 'note': 'n' * 1000000}])
    cases.append(('1,000,000-char cell', o, 'total amount by note'))
    cases.append(('1,000,000-char cell', o, 'What is our largest order?'))
    o = organisation('wide'); store(o, 'wide', [wide(5000, 'refund')])
    cases.append(('5,000 columns', o, 'which data sources do I have?'))
    cases.append(('5,000 columns', o, 'total refund'))
    o = organisation('broad'); store(o, 'broad', [wide(700, 'discount'), wide(700, 'discount')])
    cases.append(('700 columns', o, 'total discount'))
    o = organisation('long'); store(o, 'tickets', [dict({'code': 'T-%d' % i, 'queue': 'queue %d' % i, 'cost': str(i + 1)}, **{'text_%d' % c: chr(97 + c) * 600 for c in range(14)}) for i in range(80)])
    cases.append(('many long rows', o, 'What is our largest ticket?'))
    cases.append(('many long rows', o, 'cost by queue'))
    print('answers over hostile sources (stream and answer bytes, tokens counted, time to the end of the stream)')
    for name, oid, q in cases:
        t = time.time()
        s, b, h = call('POST', '/api/ai/chat', {'message': q, 'mode': 'chat', 'organisationId': oid}, {'X-Appwrite-JWT': jwt})
        elapsed = time.time() - t
        events = [json.loads(l[6:]) for l in b.decode('utf-8', 'replace').split('\n') if l.startswith('data: ')]
        answer = ''.join(e.get('content', '') for e in events if e.get('type') == 'token')
        last = events[-1] if events else {}
        tokens = (last.get('usage') or {}).get('totalTokens')
        outcome = last.get('type') if last.get('type') == 'complete' else (last.get('error') or b[:120])
        first = answer.split('\n')[0][:90]
        print('  %-20s | %-30s | status %d | stream %9d B | answer %9d B | tokens %7s | %6.2f s | %s | %s' % (name, q, s, len(b), len(answer.encode()), tokens, elapsed, outcome, first))
finally:
    proc.terminate()
    proc.wait()
    subprocess.run(['rm', '-rf', work])
