#!/usr/bin/env python3
"""Churns folders until its standard input closes: creates, renames, rewrites and deletes files in them, a
few hundred changes a second, always keeping the same names pool. Prints "started" once it runs.

    churn.py SEED IMAGE FOLDER...
"""
import os
import random
import select
import sys

seed, image, folders = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
rng = random.Random(seed)
with open(image, 'rb') as f:
    photo = f.read()
names = [f'churn{i:03d}.jpg' for i in range(200)] + [f'note{i:02d}.txt' for i in range(20)]
print('started', flush=True)
while True:
    ready, _, _ = select.select([sys.stdin], [], [], 0.002)
    if ready and not sys.stdin.buffer.read1(4096):
        break
    for _ in range(4):
        folder = rng.choice(folders)
        a = os.path.join(folder, rng.choice(names))
        b = os.path.join(folder, rng.choice(names))
        action = rng.randrange(5)
        try:
            if action == 0:
                with open(a, 'wb') as f:
                    f.write(photo if a.endswith('.jpg') else b'text\n')
            elif action == 1:
                os.rename(a, b)
            elif action == 2:
                os.unlink(a)
            elif action == 3:
                tmp = os.path.join(folder, '.churn.tmp')
                with open(tmp, 'wb') as f:
                    f.write(photo)
                os.rename(tmp, a)
            else:
                # One of the folder's own photos renamed away and back.
                own = os.path.join(folder, f'p{rng.randrange(1, 1501):04d}.jpg')
                os.rename(own, own + '.moved')
                os.rename(own + '.moved', own)
        except OSError:
            pass
