/* A file system in memory, flat (one folder). Once a file named
 * "fail-close" exists in it, no file opened for writing can be stored: its
 * close fails with EIO, as a network file system reports a write it had
 * delayed (a full disk, a quota). Before that, every file behaves. Mounted
 * in the foreground, single-threaded:
 *
 *   zt8-close-fails-fs MOUNTPOINT -f -s
 */
#define FUSE_USE_VERSION 31
#include <errno.h>
#include <fuse.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define MAX_FILES 64

/* A slot with used == 0 is free. The node owns data, which stays NULL until the first write; name
   has no leading slash. */
struct node {
  char name[256];
  char *data;
  size_t size;
  mode_t mode;
  int used;
};
/* Static storage starts zeroed, so every slot begins free. The handlers share this table without a
   lock, which is why the mount has to be single-threaded. */
static struct node nodes[MAX_FILES];

/* FUSE passes paths such as "/a.txt"; path + 1 skips the slash to match the stored name. */
static struct node *find(const char *path) {
  for (int i = 0; i < MAX_FILES; ++i) {
    if (nodes[i].used && strcmp(nodes[i].name, path + 1) == 0) return &nodes[i];
  }
  return NULL;
}

static int fs_getattr(const char *path, struct stat *st,
                      struct fuse_file_info *fi) {
  (void)fi;
  memset(st, 0, sizeof *st);
  st->st_uid = getuid();
  st->st_gid = getgid();
  /* The root has no node, so it is answered before the lookup, which would give ENOENT. */
  if (strcmp(path, "/") == 0) {
    st->st_mode = S_IFDIR | 0777;
    st->st_nlink = 2;
    return 0;
  }
  struct node *n = find(path);
  if (!n) return -ENOENT;
  st->st_mode = S_IFREG | n->mode;
  st->st_nlink = 1;
  st->st_size = (off_t)n->size;
  return 0;
}

static int fs_readdir(const char *path, void *buf, fuse_fill_dir_t fill,
                      off_t off, struct fuse_file_info *fi,
                      enum fuse_readdir_flags flags) {
  (void)path, (void)off, (void)fi, (void)flags;
  fill(buf, ".", NULL, 0, 0);
  fill(buf, "..", NULL, 0, 0);
  for (int i = 0; i < MAX_FILES; ++i) {
    if (nodes[i].used) fill(buf, nodes[i].name, NULL, 0, 0);
  }
  return 0;
}

/* Whether the file handle was opened for writing, kept in fi->fh. */
static void note_access(struct fuse_file_info *fi) {
  /* The mask leaves only the access mode, so O_WRONLY and O_RDWR both give 1 whatever other flags
     are set. fs_flush reads this back at close. */
  fi->fh = (fi->flags & O_ACCMODE) != O_RDONLY;
}

static int fs_create(const char *path, mode_t mode, struct fuse_file_info *fi) {
  note_access(fi);
  if (find(path)) return -EEXIST;
  for (int i = 0; i < MAX_FILES; ++i) {
    if (!nodes[i].used) {
      /* Clearing the slot also ends the name: strncpy writes at most 255 bytes, and the last one
         stays NUL. */
      memset(&nodes[i], 0, sizeof nodes[i]);
      strncpy(nodes[i].name, path + 1, sizeof nodes[i].name - 1);
      nodes[i].mode = mode & 07777;
      nodes[i].used = 1;
      return 0;
    }
  }
  return -ENOSPC;
}

static int fs_open(const char *path, struct fuse_file_info *fi) {
  struct node *n = find(path);
  if (!n) return -ENOENT;
  note_access(fi);
  /* Only the size drops; the buffer stays with the node, and a later write that grows the file
     passes it to realloc. */
  if (fi->flags & O_TRUNC) n->size = 0;
  return 0;
}

static int fs_read(const char *path, char *buf, size_t size, off_t off,
                   struct fuse_file_info *fi) {
  (void)fi;
  struct node *n = find(path);
  if (!n) return -ENOENT;
  /* Must come before the subtraction below, which would wrap for an offset past the end. With 10
     bytes stored, a read of 4096 at offset 8 is cut to 2. */
  if ((size_t)off >= n->size) return 0;
  if (size > n->size - (size_t)off) size = n->size - (size_t)off;
  memcpy(buf, n->data + off, size);
  return (int)size;
}

static int fs_write(const char *path, const char *buf, size_t size, off_t off,
                    struct fuse_file_info *fi) {
  (void)fi;
  struct node *n = find(path);
  if (!n) return -ENOENT;
  /* Four bytes written at offset 8 of a 10-byte file grow it to 12; a write that ends inside the
     file keeps its size. The result of realloc goes to a separate pointer, so on failure the node
     still owns its old data. */
  if ((size_t)off + size > n->size) {
    char *grown = realloc(n->data, (size_t)off + size);
    if (!grown) return -ENOSPC;
    n->data = grown;
    n->size = (size_t)off + size;
  }
  memcpy(n->data + off, buf, size);
  return (int)size;
}

static int fs_truncate(const char *path, off_t size,
                       struct fuse_file_info *fi) {
  (void)fi;
  struct node *n = find(path);
  if (!n) return -ENOENT;
  if ((size_t)size < n->size) n->size = (size_t)size;
  return 0;
}

/* close() returns what flush returns. */
static int fs_flush(const char *path, struct fuse_file_info *fi) {
  /* The trigger is looked up at close, so a file opened before it appeared fails too. The trigger
     itself is exempt, and handles open only for reading close normally. The bytes are already in
     the node by then; only the result reports a failure. */
  return fi->fh && strcmp(path, "/fail-close") != 0 && find("/fail-close")
             ? -EIO
             : 0;
}

static int fs_unlink(const char *path) {
  struct node *n = find(path);
  if (!n) return -ENOENT;
  free(n->data);
  /* Frees the slot for fs_create and drops the pointer to the released data. */
  memset(n, 0, sizeof *n);
  return 0;
}

static int fs_rename(const char *from, const char *to, unsigned int flags) {
  if (flags) return -EINVAL; /* no exchange: the caller falls back */
  struct node *n = find(from);
  if (!n) return -ENOENT;
  struct node *old = find(to);
  /* The old target goes first, or two nodes would share one name and find would return whichever
     has the lower slot. Renaming a file to itself must not delete it, hence the comparison with n. */
  if (old && old != n) fs_unlink(to);
  strncpy(n->name, to + 1, sizeof n->name - 1);
  return 0;
}

static int fs_chmod(const char *path, mode_t mode, struct fuse_file_info *fi) {
  (void)fi;
  struct node *n = find(path);
  if (!n) return -ENOENT;
  n->mode = mode & 07777;
  return 0;
}

/* Accepted without effect, so a program that copies ownership to its new file can go on;
   fs_getattr reports the owner of this process. */
static int fs_chown(const char *path, uid_t uid, gid_t gid,
                    struct fuse_file_info *fi) {
  (void)path, (void)uid, (void)gid, (void)fi;
  return 0;
}

static int fs_utimens(const char *path, const struct timespec tv[2],
                      struct fuse_file_info *fi) {
  (void)tv, (void)fi;
  /* Times are not stored; only a missing file is an error. */
  return find(path) ? 0 : -ENOENT;
}

static const struct fuse_operations operations = {
    .getattr = fs_getattr,
    .readdir = fs_readdir,
    .create = fs_create,
    .open = fs_open,
    .read = fs_read,
    .write = fs_write,
    .truncate = fs_truncate,
    .flush = fs_flush,
    .unlink = fs_unlink,
    .rename = fs_rename,
    .chmod = fs_chmod,
    .chown = fs_chown,
    .utimens = fs_utimens,
};

int main(int argc, char *argv[]) {
  return fuse_main(argc, argv, &operations, NULL);
}
