// A MIDI sequencer for hosts that will not start their engine without one, on a machine that has
// none (no /dev/snd/seq): preloaded into the host only, it answers every call that takes a
// sequencer handle as an empty sequencer would. There are no other clients and no events; the
// host's ports are made and forgotten; queues exist and never move. Calls that only fill or read
// ALSA's own info records are left to the real library.

#define _GNU_SOURCE // pipe2

#include <alsa/asoundlib.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define STUB_EXPORT __attribute__ ((visibility ("default")))

struct _snd_seq
{
    // Never written: a host that waits for input on it waits until its own timeout.
    int quiet[2];
    int nextPort;
    int nextQueue;
};

// The first number ALSA gives to a client that is not the kernel's.
enum
{
    stubClientId = 128
};

STUB_EXPORT int snd_seq_open (snd_seq_t** handle, const char* name, int streams, int mode)
{
    (void)name;
    (void)streams;
    (void)mode;
    snd_seq_t* seq = calloc (1, sizeof (snd_seq_t));
    if (seq == NULL)
        return -ENOMEM;
    if (pipe2 (seq->quiet, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        free (seq);
        return -errno;
    }
    *handle = seq;
    return 0;
}

STUB_EXPORT int snd_seq_close (snd_seq_t* seq)
{
    if (seq == NULL)
        return -EINVAL;
    close (seq->quiet[0]);
    close (seq->quiet[1]);
    free (seq);
    return 0;
}

STUB_EXPORT int snd_seq_client_id (snd_seq_t* seq)
{
    (void)seq;
    return stubClientId;
}

STUB_EXPORT int snd_seq_set_client_name (snd_seq_t* seq, const char* name)
{
    (void)seq;
    (void)name;
    return 0;
}

STUB_EXPORT int snd_seq_poll_descriptors_count (snd_seq_t* seq, short events)
{
    (void)seq;
    (void)events;
    return 1;
}

STUB_EXPORT int snd_seq_poll_descriptors (snd_seq_t* seq, struct pollfd* pfds, unsigned int space,
                                          short events)
{
    if (space < 1)
        return 0;
    pfds[0].fd = seq->quiet[0];
    pfds[0].events = events & POLLIN;
    pfds[0].revents = 0;
    return 1;
}

STUB_EXPORT int snd_seq_event_input (snd_seq_t* seq, snd_seq_event_t** ev)
{
    (void)seq;
    *ev = NULL;
    return -EAGAIN;
}

STUB_EXPORT int snd_seq_event_input_pending (snd_seq_t* seq, int fetch)
{
    (void)seq;
    (void)fetch;
    return 0;
}

// Output goes nowhere, at once.
STUB_EXPORT int snd_seq_event_output (snd_seq_t* seq, snd_seq_event_t* ev)
{
    (void)seq;
    (void)ev;
    return 0;
}

STUB_EXPORT int snd_seq_event_output_direct (snd_seq_t* seq, snd_seq_event_t* ev)
{
    (void)seq;
    (void)ev;
    return (int)sizeof (snd_seq_event_t);
}

STUB_EXPORT int snd_seq_drain_output (snd_seq_t* seq)
{
    (void)seq;
    return 0;
}

STUB_EXPORT int snd_seq_drop_output (snd_seq_t* seq)
{
    (void)seq;
    return 0;
}

STUB_EXPORT int snd_seq_drop_input (snd_seq_t* seq)
{
    (void)seq;
    return 0;
}

STUB_EXPORT int snd_seq_remove_events (snd_seq_t* seq, snd_seq_remove_events_t* info)
{
    (void)seq;
    (void)info;
    return 0;
}

STUB_EXPORT int snd_seq_create_simple_port (snd_seq_t* seq, const char* name, unsigned int caps,
                                            unsigned int type)
{
    (void)name;
    (void)caps;
    (void)type;
    return seq->nextPort++;
}

STUB_EXPORT int snd_seq_delete_simple_port (snd_seq_t* seq, int port)
{
    (void)seq;
    (void)port;
    return 0;
}

STUB_EXPORT int snd_seq_get_port_info (snd_seq_t* seq, int port, snd_seq_port_info_t* info)
{
    (void)seq;
    snd_seq_port_info_set_client (info, stubClientId);
    snd_seq_port_info_set_port (info, port);
    return 0;
}

STUB_EXPORT int snd_seq_set_port_info (snd_seq_t* seq, int port, snd_seq_port_info_t* info)
{
    (void)seq;
    (void)port;
    (void)info;
    return 0;
}

// No client, no port and no subscription but the host's own.
STUB_EXPORT int snd_seq_query_next_client (snd_seq_t* seq, snd_seq_client_info_t* info)
{
    (void)seq;
    (void)info;
    return -ENOENT;
}

STUB_EXPORT int snd_seq_query_next_port (snd_seq_t* seq, snd_seq_port_info_t* info)
{
    (void)seq;
    (void)info;
    return -ENOENT;
}

STUB_EXPORT int snd_seq_get_any_client_info (snd_seq_t* seq, int client, snd_seq_client_info_t* info)
{
    (void)seq;
    (void)client;
    (void)info;
    return -ENOENT;
}

STUB_EXPORT int snd_seq_get_any_port_info (snd_seq_t* seq, int client, int port, snd_seq_port_info_t* info)
{
    (void)seq;
    (void)client;
    (void)port;
    (void)info;
    return -ENOENT;
}

STUB_EXPORT int snd_seq_query_port_subscribers (snd_seq_t* seq, snd_seq_query_subscribe_t* subs)
{
    (void)seq;
    (void)subs;
    return -ENOENT;
}

STUB_EXPORT int snd_seq_subscribe_port (snd_seq_t* seq, snd_seq_port_subscribe_t* sub)
{
    (void)seq;
    (void)sub;
    return -ENOENT;
}

STUB_EXPORT int snd_seq_unsubscribe_port (snd_seq_t* seq, snd_seq_port_subscribe_t* sub)
{
    (void)seq;
    (void)sub;
    return -ENOENT;
}

STUB_EXPORT int snd_seq_alloc_queue (snd_seq_t* seq)
{
    return seq->nextQueue++;
}

STUB_EXPORT int snd_seq_free_queue (snd_seq_t* seq, int q)
{
    (void)seq;
    (void)q;
    return 0;
}

STUB_EXPORT int snd_seq_control_queue (snd_seq_t* seq, int q, int type, int value, snd_seq_event_t* ev)
{
    (void)seq;
    (void)q;
    (void)type;
    (void)value;
    (void)ev;
    return 0;
}

// A queue that stands at its start.
STUB_EXPORT int snd_seq_get_queue_status (snd_seq_t* seq, int q, snd_seq_queue_status_t* status)
{
    (void)seq;
    (void)q;
    memset (status, 0, snd_seq_queue_status_sizeof());
    return 0;
}

// At 120 beats a minute, running at its own speed.
STUB_EXPORT int snd_seq_get_queue_tempo (snd_seq_t* seq, int q, snd_seq_queue_tempo_t* tempo)
{
    (void)seq;
    (void)q;
    memset (tempo, 0, snd_seq_queue_tempo_sizeof());
    snd_seq_queue_tempo_set_tempo (tempo, 500000);
    snd_seq_queue_tempo_set_ppq (tempo, 96);
    snd_seq_queue_tempo_set_skew_base (tempo, 0x10000);
    snd_seq_queue_tempo_set_skew (tempo, 0x10000);
    return 0;
}

STUB_EXPORT int snd_seq_set_queue_tempo (snd_seq_t* seq, int q, snd_seq_queue_tempo_t* tempo)
{
    (void)seq;
    (void)q;
    (void)tempo;
    return 0;
}

STUB_EXPORT int snd_seq_set_queue_timer (snd_seq_t* seq, int q, snd_seq_queue_timer_t* timer)
{
    (void)seq;
    (void)q;
    (void)timer;
    return 0;
}
